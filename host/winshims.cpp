// What the PE loader binds a 32-bit Windows module's imports to: the stand-in host's
// compatible-interface functions for libmx.dll and libmex.dll, and small shims of
// KERNEL32.dll (__stdcall) and msvcrt.dll (__cdecl) for what the modules' runtime imports.
// Each shim does what the Windows function does for the calls this runtime makes; nothing
// beyond that is served, so that an import nobody looked at fails the load. Every shim is
// called from Windows code, which keeps only a 4-byte aligned stack: this unit is compiled
// to realign it.
#include "peloader.hpp"

#include <asm/ldt.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <type_traits>
#include "hostapi.h"

#define WINAPI __attribute__((stdcall))

extern "C" {
// The stand-in host's functions of the compatible interface (libmx.cpp, libmex.cpp).
size_t mxGetM(const mxArray*);
size_t mxGetN(const mxArray*);
int32_t mxGetNumberOfDimensions_700(const mxArray*);
bool mxIsDouble(const mxArray*);
bool mxIsComplex(const mxArray*);
bool mxIsSparse(const mxArray*);
bool mxIsCell(const mxArray*);
double* mxGetPr(const mxArray*);
double mxGetScalar(const mxArray*);
int32_t* mxGetIr_700(const mxArray*);
int32_t* mxGetJc_700(const mxArray*);
mxArray* mxCreateDoubleMatrix_700(int32_t, int32_t, int);
void* mxMalloc(size_t);
void mxFree(void*);
void mexErrMsgTxt(const char*);
int mexPrintf(const char*, ...);
}

namespace {

// ---- the thread block ----

// The fields of a Windows thread block that code reads through FS.
struct threadblock {
    uint32_t exceptionlist;     // 0x00: end of the SEH chain
    uint32_t stackbase;         // 0x04: top of the stack
    uint32_t stacklimit;        // 0x08: its lowest address
    uint32_t subsystemtib, fiberdata, userpointer;
    uint32_t self;              // 0x18
    uint32_t environment, processid, threadid, rpchandle;
    uint32_t tlspointer;        // 0x2c: the static TLS blocks, by index
    uint32_t peb;               // 0x30
    uint32_t lasterror;         // 0x34
    uint8_t rest[0xe10 - 0x38];
    uint32_t tlsslots[64];      // 0xe10: TlsGetValue's slots
};
static_assert(sizeof(threadblock) == 0xf10, "thread block layout");

threadblock* g_teb = nullptr;
void* g_tlsarray[64];
uint8_t g_peb[0x1000];

std::vector<std::string> g_calls;
std::set<void*> g_blocks;       // from the msvcrt allocation shims
size_t g_locks = 0;             // live critical sections

void called(const char* name) { g_calls.push_back(name); }

void set_last_error(uint32_t code) { g_teb->lasterror = code; }

enum : uint32_t {
    error_invalid_handle = 6, error_invalid_parameter = 87, error_insufficient_buffer = 122,
    error_mod_not_found = 126, error_proc_not_found = 127, error_no_unicode_translation = 1113,
};

// ---- KERNEL32.dll ----

// A critical section as the runtime sees it (24 bytes); one thread runs here, so entering
// only counts.
struct critsec {
    uint32_t debuginfo;
    int32_t lockcount, recursion;
    uint32_t owner, semaphore, spincount;
};

void WINAPI k32_InitializeCriticalSection(critsec* cs)
{
    called("InitializeCriticalSection");
    std::memset(cs, 0, sizeof *cs);
    cs->lockcount = -1;
    ++g_locks;
}

void WINAPI k32_DeleteCriticalSection(critsec* cs)
{
    called("DeleteCriticalSection");
    std::memset(cs, 0, sizeof *cs);
    --g_locks;
}

void WINAPI k32_EnterCriticalSection(critsec* cs)
{
    called("EnterCriticalSection");
    ++cs->lockcount;
    ++cs->recursion;
    cs->owner = 1;
}

void WINAPI k32_LeaveCriticalSection(critsec* cs)
{
    called("LeaveCriticalSection");
    --cs->lockcount;
    if (--cs->recursion == 0)
        cs->owner = 0;
}

uint32_t WINAPI k32_GetLastError()
{
    called("GetLastError");
    return g_teb->lasterror;
}

// Only DLLs this loader has loaded are known by name; it loads no others on request (the
// runtime asks for a shared libgcc and falls back to its static one when there is none).
void* module_handle(const std::string& name)
{
    const pemodule* m = pe_module_named(name);
    if (!m)
        m = pe_module_named(name + ".dll");
    if (!m) {
        set_last_error(error_mod_not_found);
        return nullptr;
    }
    return reinterpret_cast<void*>(pe_base(m));
}

void* WINAPI k32_GetModuleHandleA(const char* name)
{
    called("GetModuleHandleA");
    if (!name) {        // the program's own image: there is none here
        set_last_error(error_mod_not_found);
        return nullptr;
    }
    return module_handle(name);
}

void* WINAPI k32_GetModuleHandleW(const uint16_t* name)
{
    called("GetModuleHandleW");
    std::string narrow;
    for (const uint16_t* p = name; p && *p; ++p) {
        if (*p >= 0x80) {
            set_last_error(error_mod_not_found);
            return nullptr;
        }
        narrow += char(*p);
    }
    if (!name) {
        set_last_error(error_mod_not_found);
        return nullptr;
    }
    return module_handle(narrow);
}

void* WINAPI k32_LoadLibraryA(const char* name)
{
    called("LoadLibraryA");
    return name ? module_handle(name) : (set_last_error(error_invalid_parameter), nullptr);
}

int WINAPI k32_FreeLibrary(void* module)
{
    called("FreeLibrary");
    if (!pe_module_at(uintptr_t(module))) {
        set_last_error(error_invalid_handle);
        return 0;
    }
    return 1;   // modules stay loaded until the host unloads them
}

void* WINAPI k32_GetProcAddress(void* module, const char* name)
{
    called("GetProcAddress");
    const pemodule* m = pe_module_at(uintptr_t(module));
    if (!m || pe_base(m) != uintptr_t(module)) {
        set_last_error(error_invalid_handle);
        return nullptr;
    }
    void* f = uintptr_t(name) < 0x10000 ? pe_export_ordinal(m, uint32_t(uintptr_t(name))) : pe_export(m, name);
    if (!f)
        set_last_error(error_proc_not_found);
    return f;
}

// The runtime's ANSI code page is treated as ASCII: a character beyond it is not
// converted (no lead bytes, and the conversions refuse it).
int WINAPI k32_IsDBCSLeadByteEx(uint32_t, uint8_t)
{
    called("IsDBCSLeadByteEx");
    return 0;
}

// What both conversions serve: ASCII only, n characters of src into dst of dstlen
// characters (0: the count alone is asked for).
template <typename From, typename To>
int convert_ascii(const From* src, size_t n, To* dst, int dstlen)
{
    for (size_t k = 0; k < n; ++k)
        if (static_cast<std::make_unsigned_t<From>>(src[k]) >= 0x80) {
            set_last_error(error_no_unicode_translation);
            return 0;
        }
    if (dstlen == 0)
        return int(n);
    if (n > size_t(dstlen)) {
        set_last_error(error_insufficient_buffer);
        return 0;
    }
    for (size_t k = 0; k < n; ++k)
        dst[k] = To(static_cast<std::make_unsigned_t<From>>(src[k]));
    return int(n);
}

int WINAPI k32_MultiByteToWideChar(uint32_t, uint32_t, const char* src, int srclen, uint16_t* dst, int dstlen)
{
    called("MultiByteToWideChar");
    if (!src || srclen == 0 || dstlen < 0 || (dstlen && !dst)) {
        set_last_error(error_invalid_parameter);
        return 0;
    }
    return convert_ascii(src, srclen < 0 ? std::strlen(src) + 1 : size_t(srclen), dst, dstlen);
}

int WINAPI k32_WideCharToMultiByte(uint32_t, uint32_t, const uint16_t* src, int srclen, char* dst, int dstlen,
                                   const char*, int* useddefault)
{
    called("WideCharToMultiByte");
    if (!src || srclen == 0 || dstlen < 0 || (dstlen && !dst)) {
        set_last_error(error_invalid_parameter);
        return 0;
    }
    size_t n = 0;
    if (srclen < 0)
        while (src[n++]) {}
    else
        n = size_t(srclen);
    if (useddefault)
        *useddefault = 0;           // nothing outside ASCII is ever converted
    return convert_ascii(src, n, dst, dstlen);
}

void WINAPI k32_Sleep(uint32_t ms)
{
    called("Sleep");
    timespec t = {time_t(ms / 1000), long(ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

void* WINAPI k32_TlsGetValue(uint32_t index)
{
    called("TlsGetValue");
    if (index >= 64) {
        set_last_error(error_invalid_parameter);
        return nullptr;
    }
    set_last_error(0);
    return reinterpret_cast<void*>(uintptr_t(g_teb->tlsslots[index]));
}

int WINAPI k32_VirtualProtect(void* address, uint32_t size, uint32_t protection, uint32_t* old)
{
    called("VirtualProtect");
    if (!old || !pe_protect(uintptr_t(address), size, protection, old)) {
        set_last_error(error_invalid_parameter);
        return 0;
    }
    return 1;
}

struct memoryinfo {
    uint32_t base, allocationbase, allocationprotect, regionsize, state, protect, type;
};

uint32_t WINAPI k32_VirtualQuery(const void* address, memoryinfo* info, uint32_t length)
{
    called("VirtualQuery");
    uintptr_t start = 0, size = 0;
    const uint32_t protect = pe_protection(uintptr_t(address), &start, &size);
    if (!protect || !info || length < sizeof *info) {
        set_last_error(error_invalid_parameter);    // only the loaded images are described
        return 0;
    }
    info->base = uint32_t(start);
    info->allocationbase = uint32_t(pe_base(pe_module_at(uintptr_t(address))));
    info->allocationprotect = 0x80;     // PAGE_EXECUTE_WRITECOPY, as for every image
    info->regionsize = uint32_t(size);
    info->state = 0x1000;               // MEM_COMMIT
    info->protect = protect;
    info->type = 0x1000000;             // MEM_IMAGE
    return sizeof *info;
}

// ---- msvcrt.dll ----

int g_mb_cur_max = 1;
// msvcrt's FILE array: stdin, stdout, stderr first, 32 bytes each.
const size_t iobsize = 32;
uint8_t g_iob[20 * iobsize];

FILE* stream_of(const void* file)
{
    const uint8_t* p = static_cast<const uint8_t*>(file);
    if (p == g_iob + iobsize)
        return stdout;
    if (p == g_iob + 2 * iobsize)
        return stderr;
    return nullptr;
}

void crt_amsg_exit(int code)
{
    called("_amsg_exit");
    std::fprintf(stderr, "runtime error R60%02d\n", code);
    _exit(255);
}

int* crt_errno()
{
    called("_errno");
    return &errno;
}

typedef void (*initfn)();
void crt_initterm(initfn* begin, initfn* end)
{
    called("_initterm");
    for (initfn* f = begin; f < end; ++f)
        if (*f)
            (*f)();
}

// One thread runs here: the runtime's locks need no locking.
void crt_lock(int) { called("_lock"); }
void crt_unlock(int) { called("_unlock"); }

void crt_abort()
{
    called("abort");
    std::abort();
}

int crt_atoi(const char* s)
{
    called("atoi");
    return std::atoi(s);
}

void* tracked(void* b)
{
    if (b)
        g_blocks.insert(b);
    return b;
}

void* crt_malloc(size_t n)
{
    called("malloc");
    return tracked(std::malloc(n));
}

void* crt_calloc(size_t n, size_t size)
{
    called("calloc");
    return tracked(std::calloc(n, size));
}

void* crt_realloc(void* b, size_t n)
{
    called("realloc");
    void* r = std::realloc(b, n);
    if (r || n == 0)
        g_blocks.erase(b);
    return tracked(r);
}

void crt_free(void* b)
{
    called("free");
    g_blocks.erase(b);
    std::free(b);
}

int crt_fputc(int c, void* file)
{
    called("fputc");
    FILE* s = stream_of(file);
    return s ? std::fputc(c, s) : EOF;
}

size_t crt_fwrite(const void* p, size_t size, size_t n, void* file)
{
    called("fwrite");
    FILE* s = stream_of(file);
    return s ? std::fwrite(p, size, n, s) : 0;
}

int crt_vfprintf(void* file, const char* format, va_list args)
{
    called("vfprintf");
    FILE* s = stream_of(file);
    return s ? std::vfprintf(s, format, args) : -1;
}

// The C locale is the only one; its lconv starts with the same fields as msvcrt's.
lconv* crt_localeconv()
{
    called("localeconv");
    static char dot[] = ".", none[] = "";
    static lconv c;
    c.decimal_point = dot;
    c.thousands_sep = c.grouping = c.int_curr_symbol = c.currency_symbol = c.mon_decimal_point =
        c.mon_thousands_sep = c.mon_grouping = c.positive_sign = c.negative_sign = none;
    c.int_frac_digits = c.frac_digits = c.p_cs_precedes = c.p_sep_by_space = c.n_cs_precedes =
        c.n_sep_by_space = c.p_sign_posn = c.n_sign_posn = CHAR_MAX;
    return &c;
}

char* crt_setlocale(int, const char* name)
{
    called("setlocale");
    static char c[] = "C";
    return !name || !std::strcmp(name, "C") || !*name ? c : nullptr;
}

void* crt_memcpy(void* d, const void* s, size_t n)
{
    called("memcpy");
    return std::memcpy(d, s, n);
}

void* crt_memset(void* d, int c, size_t n)
{
    called("memset");
    return std::memset(d, c, n);
}

const char* crt_strchr(const char* s, int c)
{
    called("strchr");
    return std::strchr(s, c);
}

char* crt_strerror(int e)
{
    called("strerror");
    return std::strerror(e);
}

size_t crt_strlen(const char* s)
{
    called("strlen");
    return std::strlen(s);
}

int crt_strncmp(const char* a, const char* b, size_t n)
{
    called("strncmp");
    return std::strncmp(a, b, n);
}

size_t crt_wcslen(const uint16_t* s)    // wchar_t is 16 bits on Windows
{
    called("wcslen");
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

struct served {
    const char* dll;
    const char* name;
    void* address;
};

#define FN(f) reinterpret_cast<void*>(f)
const served g_served[] = {
    {"libmx.dll", "mxGetM", FN(mxGetM)},
    {"libmx.dll", "mxGetN", FN(mxGetN)},
    {"libmx.dll", "mxGetNumberOfDimensions_700", FN(mxGetNumberOfDimensions_700)},
    {"libmx.dll", "mxIsDouble", FN(mxIsDouble)},
    {"libmx.dll", "mxIsComplex", FN(mxIsComplex)},
    {"libmx.dll", "mxIsSparse", FN(mxIsSparse)},
    {"libmx.dll", "mxIsCell", FN(mxIsCell)},
    {"libmx.dll", "mxGetPr", FN(mxGetPr)},
    {"libmx.dll", "mxGetScalar", FN(mxGetScalar)},
    {"libmx.dll", "mxGetIr_700", FN(mxGetIr_700)},
    {"libmx.dll", "mxGetJc_700", FN(mxGetJc_700)},
    {"libmx.dll", "mxCreateDoubleMatrix_700", FN(mxCreateDoubleMatrix_700)},
    {"libmx.dll", "mxMalloc", FN(mxMalloc)},
    {"libmx.dll", "mxFree", FN(mxFree)},
    {"libmex.dll", "mexErrMsgTxt", FN(mexErrMsgTxt)},
    {"libmex.dll", "mexPrintf", FN(mexPrintf)},
    {"KERNEL32.dll", "InitializeCriticalSection", FN(k32_InitializeCriticalSection)},
    {"KERNEL32.dll", "DeleteCriticalSection", FN(k32_DeleteCriticalSection)},
    {"KERNEL32.dll", "EnterCriticalSection", FN(k32_EnterCriticalSection)},
    {"KERNEL32.dll", "LeaveCriticalSection", FN(k32_LeaveCriticalSection)},
    {"KERNEL32.dll", "GetLastError", FN(k32_GetLastError)},
    {"KERNEL32.dll", "GetModuleHandleA", FN(k32_GetModuleHandleA)},
    {"KERNEL32.dll", "GetModuleHandleW", FN(k32_GetModuleHandleW)},
    {"KERNEL32.dll", "LoadLibraryA", FN(k32_LoadLibraryA)},
    {"KERNEL32.dll", "FreeLibrary", FN(k32_FreeLibrary)},
    {"KERNEL32.dll", "GetProcAddress", FN(k32_GetProcAddress)},
    {"KERNEL32.dll", "IsDBCSLeadByteEx", FN(k32_IsDBCSLeadByteEx)},
    {"KERNEL32.dll", "MultiByteToWideChar", FN(k32_MultiByteToWideChar)},
    {"KERNEL32.dll", "WideCharToMultiByte", FN(k32_WideCharToMultiByte)},
    {"KERNEL32.dll", "Sleep", FN(k32_Sleep)},
    {"KERNEL32.dll", "TlsGetValue", FN(k32_TlsGetValue)},
    {"KERNEL32.dll", "VirtualProtect", FN(k32_VirtualProtect)},
    {"KERNEL32.dll", "VirtualQuery", FN(k32_VirtualQuery)},
    {"msvcrt.dll", "__mb_cur_max", &g_mb_cur_max},     // data: the address of the storage
    {"msvcrt.dll", "_iob", g_iob},
    {"msvcrt.dll", "_amsg_exit", FN(crt_amsg_exit)},
    {"msvcrt.dll", "_errno", FN(crt_errno)},
    {"msvcrt.dll", "_initterm", FN(crt_initterm)},
    {"msvcrt.dll", "_lock", FN(crt_lock)},
    {"msvcrt.dll", "_unlock", FN(crt_unlock)},
    {"msvcrt.dll", "abort", FN(crt_abort)},
    {"msvcrt.dll", "atoi", FN(crt_atoi)},
    {"msvcrt.dll", "calloc", FN(crt_calloc)},
    {"msvcrt.dll", "free", FN(crt_free)},
    {"msvcrt.dll", "fputc", FN(crt_fputc)},
    {"msvcrt.dll", "fwrite", FN(crt_fwrite)},
    {"msvcrt.dll", "localeconv", FN(crt_localeconv)},
    {"msvcrt.dll", "malloc", FN(crt_malloc)},
    {"msvcrt.dll", "memcpy", FN(crt_memcpy)},
    {"msvcrt.dll", "memset", FN(crt_memset)},
    {"msvcrt.dll", "realloc", FN(crt_realloc)},
    {"msvcrt.dll", "setlocale", FN(crt_setlocale)},
    {"msvcrt.dll", "strchr", FN(crt_strchr)},
    {"msvcrt.dll", "strerror", FN(crt_strerror)},
    {"msvcrt.dll", "strlen", FN(crt_strlen)},
    {"msvcrt.dll", "strncmp", FN(crt_strncmp)},
    {"msvcrt.dll", "vfprintf", FN(crt_vfprintf)},
    {"msvcrt.dll", "wcslen", FN(crt_wcslen)},
};
#undef FN

bool same_dll(const char* a, const std::string& b)
{
    return strcasecmp(a, b.c_str()) == 0;
}

}  // namespace

void* pe_serve(const std::string& dll, const std::string& name)
{
    for (const served& s : g_served)
        if (same_dll(s.dll, dll) && name == s.name)
            return s.address;
    return nullptr;
}

const std::vector<std::string>& pe_shimcalls() { return g_calls; }
void pe_shimcalls_clear() { g_calls.clear(); }
size_t pe_shim_live_blocks() { return g_blocks.size(); }
size_t pe_shim_live_locks() { return g_locks; }
void pe_set_last_error(uint32_t code) { set_last_error(code); }
void** pe_thread_tls_array() { return g_tlsarray; }

void pe_thread_setup()
{
    if (g_teb)
        return;
    g_teb = static_cast<threadblock*>(std::calloc(1, sizeof(threadblock)));
    g_teb->exceptionlist = 0xffffffffu;
    g_teb->self = uint32_t(uintptr_t(g_teb));
    g_teb->tlspointer = uint32_t(uintptr_t(g_tlsarray));
    g_teb->peb = uint32_t(uintptr_t(g_peb));
    g_teb->processid = uint32_t(getpid());
    g_teb->threadid = uint32_t(syscall(SYS_gettid));
    pthread_attr_t attr;
    void* stack = nullptr;
    size_t stacksize = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstack(&attr, &stack, &stacksize);
        pthread_attr_destroy(&attr);
    }
    g_teb->stacklimit = uint32_t(uintptr_t(stack));
    g_teb->stackbase = uint32_t(uintptr_t(stack) + stacksize);
    // An LDT entry for the block, loaded into FS.
    user_desc d = {};
    d.entry_number = 0;
    d.base_addr = uint32_t(uintptr_t(g_teb));
    d.limit = sizeof(threadblock) - 1;
    d.seg_32bit = 1;
    d.useable = 1;
    if (syscall(SYS_modify_ldt, 1, &d, sizeof d) != 0) {
        std::perror("modify_ldt");
        std::abort();
    }
    const unsigned short selector = (0 << 3) | 4 | 3;     // entry 0, in the LDT, privilege 3
    __asm__ __volatile__("movw %0, %%fs" : : "r"(selector));
}
