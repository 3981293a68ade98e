// A loader for 32-bit Windows DLLs (PE32, i386) inside a 32-bit x86 Linux process, so that
// the tests run the shipped .mexw32 files themselves. Test-only.
//
// The image is mapped at its preferred base (or rebased with its base relocations), each
// section gets the protection it asks for, every import is bound by name to the stand-in
// host (libmx.dll, libmex.dll) or to the small KERNEL32.dll and msvcrt.dll shims of
// winshims.cpp, and the DLL starts as on Windows: a thread block behind FS, its static TLS
// block, its TLS callbacks and then its entry point with process attach. Unloading runs
// the entry point and the callbacks with process detach.
#ifndef MIXFILT_HOST_PELOADER_HPP
#define MIXFILT_HOST_PELOADER_HPP

#include <cstdint>
#include <string>
#include <vector>

struct pemodule;

// Loads the DLL at path. On failure returns null and says why in *error (an import that
// cannot be served is named as "<dll>!<function>").
pemodule* pe_load(const std::string& path, std::string* error);
// Runs the DLL's close-down and unmaps it.
void pe_unload(pemodule* m);

// Exports: by name, by ordinal; null when there is none. pe_exportname gives the name that
// an ordinal is exported under ("" when it has none).
void* pe_export(const pemodule* m, const char* name);
void* pe_export_ordinal(const pemodule* m, uint32_t ordinal);
std::string pe_exportname(const pemodule* m, uint32_t ordinal);
// The address the image was mapped at, and the address it asked for.
uintptr_t pe_base(const pemodule* m);
uintptr_t pe_preferred_base(const pemodule* m);

// The loaded module whose image contains address, or null.
const pemodule* pe_module_at(uintptr_t address);
// The loaded module whose file name (without folders) is name, compared as Windows does
// (ASCII letters in either case), or null.
const pemodule* pe_module_named(const std::string& name);
// What a page of a loaded image allows now, as a Windows PAGE_* value; changed with
// pe_protect (which mprotects the pages), 0 for an address outside every image.
uint32_t pe_protection(uintptr_t address, uintptr_t* run_start, uintptr_t* run_size);
bool pe_protect(uintptr_t address, uintptr_t size, uint32_t protection, uint32_t* old);

// ---- winshims.cpp: what the loader binds imports to ----

// The address that serves dll!name, or null when nothing does. Names of DLLs compare
// without case, names of functions exactly.
void* pe_serve(const std::string& dll, const std::string& name);
// The names of the shims called since the last pe_shimcalls_clear(), in order.
const std::vector<std::string>& pe_shimcalls();
void pe_shimcalls_clear();
// Blocks allocated through the msvcrt shims and not freed; critical sections initialised
// and not deleted.
size_t pe_shim_live_blocks();
size_t pe_shim_live_locks();
// Sets up the calling thread's thread block (FS) once; the shims read its last error.
void pe_thread_setup();
// The thread block's TLS slot array for a DLL's static TLS data.
void** pe_thread_tls_array();
void pe_set_last_error(uint32_t code);

#endif
