// The PE32 loader: see peloader.hpp.
#include "peloader.hpp"

#include <sys/mman.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Page size for mapping, mprotect and the pageprot index. map_image rejects any section alignment
// or image size that is not a multiple of it, so pageprot holds exactly one entry per page of the
// image.
const uint32_t page = 4096;

// Windows page protections and section flags.
enum : uint32_t {
    // These values are the Windows PAGE_* protections, as VirtualQuery and VirtualProtect use
    // them. The scn_* values are the execute, read and write bits of a section header's
    // characteristics word.
    page_noaccess = 0x01, page_readonly = 0x02, page_readwrite = 0x04, page_execute = 0x10,
    page_execute_read = 0x20, page_execute_readwrite = 0x40,
    scn_execute = 0x20000000, scn_read = 0x40000000, scn_write = 0x80000000,
};

// Data directories used here.
enum { dir_export = 0, dir_import = 1, dir_basereloc = 5, dir_tls = 9 };

// The reason argument that the entry point and the TLS callbacks receive.
enum : uint32_t { dll_process_detach = 0, dll_process_attach = 1 };

// The entry point and the TLS callbacks share this signature. They are called as stdcall, so the
// callee pops its three arguments as Windows code expects.
typedef int(__attribute__((stdcall)) * dllmain)(void* module, uint32_t reason, void* reserved);

// One entry of the optional header's data directory array. An rva of 0 means the directory is
// absent.
struct directory {
    uint32_t rva = 0, size = 0;
};

}  // namespace

// One loaded DLL. base and size span the mapped image, and pageprot is the current Windows
// protection of each page, which pe_protection reports and pe_protect changes. attached becomes
// true once process attach has started, so that pe_unload sends detach only after an attach.
struct pemodule {
    std::string path, name;     // name: the file name without its folders
    uint8_t* base = nullptr;
    uint32_t size = 0;
    uintptr_t preferred = 0;
    uint32_t entry = 0;         // RVA of the entry point, 0 for none
    directory exports, tls;
    std::vector<uint32_t> pageprot;
    int tlsindex = -1;
    void* tlsblock = nullptr;
    bool attached = false;
};

namespace {

// Modules from pe_load until release. A module is listed while it is still loading, so
// pe_module_at and pe_protect find it during setup_tls and while its callbacks and entry point
// run.
std::vector<pemodule*> g_loaded;
// Indices are only ever handed out: release clears the slot but does not return the index. At most
// 64 TLS-using loads succeed in the life of the process.
int g_tls_next = 0;             // static TLS indices handed out so far

// Reads a T at offset off of bytes, false when it does not lie inside.
template <class T>
bool readat(const uint8_t* bytes, size_t size, size_t off, T* out)
{
    // The check is written so that off + sizeof(T) is never computed and cannot wrap. For example,
    // size 100, off 98 and a 4-byte T give 4 > 2, so false.
    if (off > size || sizeof(T) > size - off)
        return false;
    std::memcpy(out, bytes + off, sizeof(T));
    return true;
}

// A T at rva of a mapped image; 0 when it lies outside.
template <class T>
T at(const pemodule* m, uint32_t rva)
{
    // The value is zero-initialised, so a read outside the image yields 0. Callers treat 0 as
    // "none": no callback list, the end of a table.
    T v{};
    readat(m->base, m->size, rva, &v);
    return v;
}

// The zero-terminated text at rva, "" when it runs past the image.
std::string textat(const pemodule* m, uint32_t rva)
{
    if (rva >= m->size)
        return "";
    const char* s = reinterpret_cast<const char*>(m->base + rva);
    // The scan is bounded by the rest of the image. If no terminator appears before the end, n
    // equals that length and the text is dropped rather than returned unterminated.
    size_t n = strnlen(s, m->size - rva);
    return n == m->size - rva ? std::string() : std::string(s, n);
}

bool inside(const pemodule* m, uint32_t rva, uint32_t length)
{
    // This is the same wrap-free form as readat. An rva equal to size with length 0 still counts
    // as inside.
    return rva <= m->size && length <= m->size - rva;
}

uint32_t protection_of(uint32_t flags)
{
    // For example, a section flagged execute and read but not write gets page_execute_read (0x20).
    const bool x = flags & scn_execute, r = flags & scn_read, w = flags & scn_write;
    if (x)
        return w ? page_execute_readwrite : r ? page_execute_read : page_execute;
    return w ? page_readwrite : r ? page_readonly : page_noaccess;
}

int prot_of(uint32_t protection)
{
    switch (protection) {
    case page_readonly: return PROT_READ;
    // 0x08 and 0x80 are the write-copy protections. On these private mappings they become plain
    // writable pages.
    case page_readwrite: case 0x08: return PROT_READ | PROT_WRITE;
    case page_execute: return PROT_EXEC;
    case page_execute_read: return PROT_READ | PROT_EXEC;
    case page_execute_readwrite: case 0x80: return PROT_READ | PROT_WRITE | PROT_EXEC;
    default: return PROT_NONE;
    }
}

// This is the set pe_protect accepts: every value prot_of names, plus page_noaccess, which reaches
// PROT_NONE through default.
bool known_protection(uint32_t protection)
{
    switch (protection) {
    case page_noaccess: case page_readonly: case page_readwrite: case 0x08: case page_execute:
    case page_execute_read: case page_execute_readwrite: case 0x80:
        return true;
    default:
        return false;
    }
}

// Applies the recorded protection of pages [first, last) with mprotect.
bool apply_protection(pemodule* m, uint32_t first, uint32_t last)
{
    // Consecutive pages with equal protection go to one mprotect call. For example, pageprot {R,
    // R, RW, RW, RW} makes two calls: pages 0–1, then pages 2–4. The loop stops at the first
    // failure, leaving the later runs untouched.
    for (uint32_t p = first; p < last;) {
        uint32_t q = p + 1;
        while (q < last && m->pageprot[q] == m->pageprot[p])
            ++q;
        if (mprotect(m->base + size_t(p) * page, size_t(q - p) * page, prot_of(m->pageprot[p])) != 0)
            return false;
        p = q;
    }
    return true;
}

// Runs a start-up or close-down function of the DLL as a Windows thread would: with the
// x87 unit at 53-bit precision. The caller's control word is put back afterwards.
int call_dllmain(uintptr_t function, const pemodule* m, uint32_t reason)
{
    // 0x027f masks every x87 exception, rounds to nearest and sets 53-bit precision. Linux threads
    // otherwise run with 64-bit extended precision.
    unsigned short own, windows = 0x027f;
    __asm__ __volatile__("fnstcw %0" : "=m"(own) : : "memory");
    __asm__ __volatile__("fldcw %0" : : "m"(windows) : "memory");
    // The image base serves as the module handle, and the reserved argument is null.
    int result = reinterpret_cast<dllmain>(function)(m->base, reason, nullptr);
    __asm__ __volatile__("fldcw %0" : : "m"(own) : "memory");
    return result;
}

// The TLS directory's callbacks, in order, with the given reason.
void run_tls_callbacks(const pemodule* m, uint32_t reason)
{
    if (!m->tls.rva)
        return;
    // Offset 12 of the 32-bit TLS directory is the callback list. It holds a virtual address, not
    // an RVA, so the loop below subtracts base. The list is a zero-terminated array of addresses.
    uintptr_t list = at<uint32_t>(m, m->tls.rva + 12);
    if (!list)
        return;
    // A list address below base wraps to a huge rva, which inside rejects, so no callback runs.
    for (uint32_t rva = uint32_t(list - uintptr_t(m->base)); inside(m, rva, 4); rva += 4) {
        uintptr_t callback = at<uint32_t>(m, rva);
        if (!callback)
            break;
        call_dllmain(callback, m, reason);
    }
}

// Carries the module and the caller's error string through map_image and setup_tls. fail writes
// "path: why" and returns false, so each check can end with return l.fail(...).
struct loading {
    pemodule* m;
    std::string* error;
    bool fail(const std::string& why)
    {
        *error = m->path + ": " + why;
        return false;
    }
};

// Maps the headers and sections of the file into a fresh image.
bool map_image(loading& l, const std::vector<uint8_t>& file)
{
    pemodule* m = l.m;
    const uint8_t* f = file.data();
    const size_t n = file.size();
    uint16_t mz = 0;
    uint32_t pe = 0, signature = 0;
    // The file must have the DOS "MZ" signature at 0. The dword at 0x3c gives the offset of the PE
    // header, which must start with "PE\0\0".
    if (!readat(f, n, 0, &mz) || mz != 0x5a4d || !readat(f, n, 0x3c, &pe) || !readat(f, n, pe, &signature) ||
        signature != 0x00004550)
        return l.fail("not a PE file");
    uint16_t machine = 0, nsections = 0, optsize = 0, characteristics = 0, magic = 0;
    // These reads of the COFF header fields are unchecked. A failed read leaves 0, which the
    // machine and magic tests below reject.
    readat(f, n, pe + 4, &machine);
    readat(f, n, pe + 6, &nsections);
    readat(f, n, pe + 20, &optsize);
    readat(f, n, pe + 22, &characteristics);
    const size_t opt = size_t(pe) + 24;
    // 0x014c is i386 and 0x010b is the PE32 optional-header magic.
    if (machine != 0x014c || !readat(f, n, opt, &magic) || magic != 0x010b)
        return l.fail("not a 32-bit x86 PE image");
    // 0x2000 is the DLL characteristic.
    if (!(characteristics & 0x2000))
        return l.fail("not a DLL");
    uint32_t entry = 0, imagebase = 0, alignment = 0, imagesize = 0, headersize = 0, ndirs = 0;
    // optsize of at least 96 keeps the fields read here within the optional header. The offsets
    // are: 16 entry point, 28 image base, 32 section alignment, 56 image size, 60 header size, 92
    // directory count.
    if (optsize < 96 || !readat(f, n, opt + 16, &entry) || !readat(f, n, opt + 28, &imagebase) ||
        !readat(f, n, opt + 32, &alignment) || !readat(f, n, opt + 56, &imagesize) ||
        !readat(f, n, opt + 60, &headersize) || !readat(f, n, opt + 92, &ndirs))
        return l.fail("truncated optional header");
    if (alignment < page || alignment % page || imagesize == 0 || imagesize % page || headersize > imagesize)
        return l.fail("section alignment or image size not in whole pages");

    void* want = reinterpret_cast<void*>(uintptr_t(imagebase));
    // Without MAP_FIXED the preferred base is only a hint. If the kernel picks another address,
    // delta below is nonzero and relocations are applied. The memory stays read-write while
    // sections are copied and patched. Anonymous pages start zeroed, so uninitialised data reads
    // as 0.
    void* got = mmap(want, imagesize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (got == MAP_FAILED)
        return l.fail("no room for the image");
    m->base = static_cast<uint8_t*>(got);
    m->size = imagesize;
    m->preferred = imagebase;
    m->entry = entry;
    // Every page starts read-only. Section pages are overwritten in the loop, so headers and gaps
    // between sections stay read-only.
    m->pageprot.assign(imagesize / page, page_readonly);     // the headers, and any gap
    // The copy is limited to the file's length in case the file is shorter than the declared
    // header size.
    std::memcpy(m->base, f, std::min<size_t>(headersize, n));

    const size_t sections = opt + optsize;
    for (uint16_t k = 0; k < nsections; ++k) {
        // Section headers follow the optional header, 40 bytes each. The offsets are: 8 virtual
        // size, 12 RVA, 16 raw size, 20 raw offset, 36 flags.
        const size_t s = sections + size_t(k) * 40;
        uint32_t vsize = 0, rva = 0, rawsize = 0, rawoff = 0, flags = 0;
        if (!readat(f, n, s + 8, &vsize) || !readat(f, n, s + 12, &rva) || !readat(f, n, s + 16, &rawsize) ||
            !readat(f, n, s + 20, &rawoff) || !readat(f, n, s + 36, &flags))
            return l.fail("truncated section table");
        if (vsize == 0)
            vsize = rawsize;
        if (rva % page || !inside(m, rva, vsize))
            return l.fail("a section lies outside the image");
        // Only the smaller of raw and virtual size is copied. The rest of a larger virtual size
        // stays zero from mmap.
        const uint32_t copy = std::min(rawsize, vsize);
        if (rawoff > n || copy > n - rawoff)
            return l.fail("a section's data lies outside the file");
        std::memcpy(m->base + rva, f + rawoff, copy);
        // The section's pages, with the end rounded up. For example, rva 0x1000 and vsize 0x1800
        // give first 1 and last 3, that is, pages 1 and 2. A page shared by two sections takes the
        // later section's protection.
        const uint32_t first = rva / page, last = std::min<uint32_t>((rva + vsize + page - 1) / page, imagesize / page);
        std::fill(m->pageprot.begin() + first, m->pageprot.begin() + last, protection_of(flags));
    }
    // Entries are 8 bytes from opt+96. An index at or beyond the header's directory count reads as
    // absent.
    auto dir = [&](int index) {
        directory d;
        if (uint32_t(index) < ndirs) {
            readat(f, n, opt + 96 + size_t(index) * 8, &d.rva);
            readat(f, n, opt + 100 + size_t(index) * 8, &d.size);
        }
        return d;
    };
    m->exports = dir(dir_export);
    m->tls = dir(dir_tls);
    for (const directory& d : {m->exports, m->tls, dir(dir_import), dir(dir_basereloc)})
        if (d.rva && !inside(m, d.rva, d.size))
            return l.fail("a data directory lies outside the image");

    // Rebased: apply the base relocations.
    const uint32_t delta = uint32_t(uintptr_t(m->base)) - imagebase;
    // delta is a 32-bit difference, so adding it wraps correctly in either direction. For example,
    // preferred base 0x10000000 mapped at 0x20000000 gives delta 0x10000000, and a stored
    // 0x10001234 becomes 0x20001234.
    if (delta) {
        const directory relocs = dir(dir_basereloc);
        // Characteristic 0x0001 marks an image whose relocations were stripped.
        if (!relocs.rva || (characteristics & 0x0001))
            return l.fail("cannot be moved from its preferred base (no base relocations)");
        // Each block is a page RVA and a block size (including its 8-byte header), followed by
        // 16-bit entries: type in the top 4 bits, page offset in the low 12. For example, entry
        // 0x3abc is type 3 at pagerva + 0xabc.
        for (uint32_t b = relocs.rva; b + 8 <= relocs.rva + relocs.size;) {
            uint32_t pagerva = at<uint32_t>(m, b), blocksize = at<uint32_t>(m, b + 4);
            // A size of at least 8 guarantees progress, and the bound keeps each block inside the
            // directory.
            if (blocksize < 8 || blocksize > relocs.rva + relocs.size - b)
                return l.fail("malformed base relocations");
            for (uint32_t e = b + 8; e + 2 <= b + blocksize; e += 2) {
                uint16_t entry16 = at<uint16_t>(m, e);
                uint32_t type = entry16 >> 12, where = pagerva + (entry16 & 0xfff);
                // Type 0 is padding. Type 3 adds delta to the 32-bit word it names.
                if (type == 0)
                    continue;
                if (type != 3 || !inside(m, where, 4))
                    return l.fail("unsupported base relocation");
                uint32_t v = at<uint32_t>(m, where) + delta;
                std::memcpy(m->base + where, &v, 4);
            }
            b += blocksize;
        }
    }

    // Imports, every one by name.
    const directory imports = dir(dir_import);
    // Import descriptors are 20 bytes: lookup table at 0, DLL name at 12, address table at 16. A
    // descriptor with neither name nor table ends the list.
    for (uint32_t d = imports.rva; imports.rva && inside(m, d, 20); d += 20) {
        const uint32_t lookup = at<uint32_t>(m, d), namerva = at<uint32_t>(m, d + 12), iat = at<uint32_t>(m, d + 16);
        if (!namerva && !iat)
            break;
        const std::string dll = textat(m, namerva);
        for (uint32_t k = 0;; ++k) {
            // Names come from the lookup table when there is one, otherwise from the address table
            // itself. Entry k's address is written into table slot k.
            const uint32_t slot = iat + 4 * k, from = (lookup ? lookup : iat) + 4 * k;
            if (!inside(m, slot, 4) || !inside(m, from, 4))
                return l.fail("malformed import table of " + dll);
            const uint32_t thunk = at<uint32_t>(m, from);
            if (!thunk)
                break;
            // A set top bit means import by ordinal, which is refused.
            if (thunk & 0x80000000u)
                return l.fail("imports " + dll + " ordinal " + std::to_string(thunk & 0xffff) +
                              ": imports are served by name only");
            // The thunk is the RVA of a 2-byte hint followed by the function's name.
            const std::string name = textat(m, thunk + 2);
            void* address = pe_serve(dll, name);
            if (!address)
                return l.fail("cannot serve the import " + dll + "!" + name);
            const uint32_t v = uint32_t(uintptr_t(address));
            std::memcpy(m->base + slot, &v, 4);
        }
    }
    // Protections are applied only after relocation and import binding, because both write into
    // pages that may end up read-only.
    if (!apply_protection(m, 0, uint32_t(m->pageprot.size())))
        return l.fail("mprotect failed");
    return true;
}

// The DLL's static TLS block, and its index written where the image asks.
bool setup_tls(loading& l)
{
    pemodule* m = l.m;
    if (!m->tls.rva)
        return true;
    // 24 bytes cover the fields read here: raw-data start at 0, end at 4, index address at 8,
    // zero-fill size at 16. All are virtual addresses, already relocated.
    if (m->tls.size < 24)
        return l.fail("malformed TLS directory");
    const uintptr_t base = uintptr_t(m->base);
    const uintptr_t start = at<uint32_t>(m, m->tls.rva), end = at<uint32_t>(m, m->tls.rva + 4),
                    index = at<uint32_t>(m, m->tls.rva + 8);
    const uint32_t zerofill = at<uint32_t>(m, m->tls.rva + 16);
    if (end < start || start < base || !inside(m, uint32_t(start - base), uint32_t(end - start)) ||
        (index && (index < base || !inside(m, uint32_t(index - base), 4))))
        return l.fail("TLS directory points outside the image");
    // 64 matches the length of the slot array that pe_thread_tls_array returns.
    if (g_tls_next >= 64)
        return l.fail("no TLS index left");
    m->tlsindex = g_tls_next++;
    // The block is the copied template followed by calloc's zeros for the zero fill. An empty
    // template still gets a 1-byte, non-null block.
    const size_t bytes = size_t(end - start) + zerofill;
    m->tlsblock = std::calloc(bytes ? bytes : 1, 1);
    std::memcpy(m->tlsblock, reinterpret_cast<const void*>(start), end - start);
    pe_thread_tls_array()[m->tlsindex] = m->tlsblock;
    if (index) {
        // The index word may lie in a read-only page.
        uint32_t old = 0;
        // This relies on m already being in g_loaded. The page's previous protection is restored
        // afterwards.
        pe_protect(index, 4, page_readwrite, &old);
        const uint32_t v = uint32_t(m->tlsindex);
        std::memcpy(reinterpret_cast<void*>(index), &v, 4);
        pe_protect(index, 4, old, &old);
    }
    return true;
}

std::string lowercase(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Handles a partly built module on a failed load: tlsindex -1, tlsblock null, or base null.
void release(pemodule* m)
{
    if (m->tlsindex >= 0)
        pe_thread_tls_array()[m->tlsindex] = nullptr;
    std::free(m->tlsblock);
    if (m->base)
        munmap(m->base, m->size);
    g_loaded.erase(std::remove(g_loaded.begin(), g_loaded.end(), m), g_loaded.end());
    delete m;
}

}  // namespace

pemodule* pe_load(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot be read";
        return nullptr;
    }
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The thread block must exist before any of the DLL's code runs.
    pe_thread_setup();
    pemodule* m = new pemodule();
    m->path = path;
    // With no slash, find_last_of gives npos, npos + 1 wraps to 0, and the whole path is the name.
    m->name = path.substr(path.find_last_of('/') + 1);
    loading l{m, error};
    g_loaded.push_back(m);
    if (!map_image(l, file) || !setup_tls(l)) {
        release(m);
        return nullptr;
    }
    // As Windows starts a DLL: the TLS callbacks, then the entry point.
    run_tls_callbacks(m, dll_process_attach);
    // Set before the entry point runs. If the entry point returns 0, pe_unload below still sends
    // process detach to it and to the callbacks.
    m->attached = true;
    if (m->entry && !call_dllmain(uintptr_t(m->base) + m->entry, m, dll_process_attach)) {
        *error = path + ": its entry point refused process attach";
        pe_unload(m);
        return nullptr;
    }
    return m;
}

void pe_unload(pemodule* m)
{
    if (!m)
        return;
    if (m->attached) {
        // Detach runs in the reverse order of attach: the entry point first, then the callbacks.
        if (m->entry)
            call_dllmain(uintptr_t(m->base) + m->entry, m, dll_process_detach);
        run_tls_callbacks(m, dll_process_detach);
    }
    release(m);
}

void* pe_export_ordinal(const pemodule* m, uint32_t ordinal)
{
    if (!m->exports.rva)
        return nullptr;
    const uint32_t d = m->exports.rva;
    // Export directory offsets: 16 ordinal base, 20 function count, 28 function table. For
    // example, with base 1, ordinal 3 reads entry 2 at functions + 8.
    const uint32_t first = at<uint32_t>(m, d + 16), count = at<uint32_t>(m, d + 20), functions = at<uint32_t>(m, d + 28);
    if (ordinal < first || ordinal - first >= count)
        return nullptr;
    const uint32_t rva = at<uint32_t>(m, functions + 4 * (ordinal - first));
    // An RVA inside the export directory itself points at a forwarder string, not code.
    if (!rva || !inside(m, rva, 1) || (rva >= d && rva < d + m->exports.size))    // none, or a forwarder
        return nullptr;
    return m->base + rva;
}

// The ordinal exported as name, 0 for none.
static uint32_t ordinal_of(const pemodule* m, const char* name)
{
    if (!m->exports.rva)
        return 0;
    const uint32_t d = m->exports.rva;
    // Offsets: 24 name count, 32 name table, 36 ordinal table. That table holds unbiased indices,
    // so first is added. The search is linear, names compare exactly, and the first match wins.
    const uint32_t first = at<uint32_t>(m, d + 16), nnames = at<uint32_t>(m, d + 24), names = at<uint32_t>(m, d + 32),
                   ordinals = at<uint32_t>(m, d + 36);
    for (uint32_t k = 0; k < nnames; ++k)
        if (textat(m, at<uint32_t>(m, names + 4 * k)) == name)
            return first + at<uint16_t>(m, ordinals + 2 * k);
    return 0;
}

void* pe_export(const pemodule* m, const char* name)
{
    const uint32_t ordinal = ordinal_of(m, name);
    // Passing through the ordinal means the forwarder and range checks of pe_export_ordinal also
    // apply to names.
    return ordinal ? pe_export_ordinal(m, ordinal) : nullptr;
}

std::string pe_exportname(const pemodule* m, uint32_t ordinal)
{
    if (!m->exports.rva)
        return "";
    const uint32_t d = m->exports.rva;
    const uint32_t first = at<uint32_t>(m, d + 16), nnames = at<uint32_t>(m, d + 24), names = at<uint32_t>(m, d + 32),
                   ordinals = at<uint32_t>(m, d + 36);
    // This is the reverse of ordinal_of: the first name whose ordinal matches.
    for (uint32_t k = 0; k < nnames; ++k)
        if (first + at<uint16_t>(m, ordinals + 2 * k) == ordinal)
            return textat(m, at<uint32_t>(m, names + 4 * k));
    return "";
}

uintptr_t pe_base(const pemodule* m) { return uintptr_t(m->base); }
uintptr_t pe_preferred_base(const pemodule* m) { return m->preferred; }

const pemodule* pe_module_at(uintptr_t address)
{
    for (const pemodule* m : g_loaded)
        if (address >= uintptr_t(m->base) && address - uintptr_t(m->base) < m->size)
            return m;
    return nullptr;
}

const pemodule* pe_module_named(const std::string& name)
{
    for (const pemodule* m : g_loaded)
        if (lowercase(m->name) == lowercase(name))
            return m;
    return nullptr;
}

// The run starts at the page containing address and extends forward only. For example, pageprot
// {RO, RX, RX, RW} with address in page 1 gives start base + 0x1000, size 0x2000, and returns
// 0x20.
uint32_t pe_protection(uintptr_t address, uintptr_t* run_start, uintptr_t* run_size)
{
    const pemodule* m = pe_module_at(address);
    if (!m)
        return 0;
    const uint32_t p = uint32_t((address - uintptr_t(m->base)) / page);
    uint32_t q = p + 1;
    while (q < m->pageprot.size() && m->pageprot[q] == m->pageprot[p])
        ++q;
    *run_start = uintptr_t(m->base) + size_t(p) * page;
    *run_size = size_t(q - p) * page;
    return m->pageprot[p];
}

bool pe_protect(uintptr_t address, uintptr_t size, uint32_t protection, uint32_t* old)
{
    pemodule* m = const_cast<pemodule*>(pe_module_at(address));
    // size may not reach past the image end measured from address.
    if (!m || !size || !known_protection(protection) || size > m->size - (address - uintptr_t(m->base)))
        return false;
    const uint32_t first = uint32_t((address - uintptr_t(m->base)) / page);
    // This covers the pages from the one holding address through the one holding its last byte.
    // For example, base + 0xff0 with size 0x20 gives first 0 and last 2. *old reports only the
    // first page's former protection.
    const uint32_t last = uint32_t((address - uintptr_t(m->base) + size + page - 1) / page);
    *old = m->pageprot[first];
    std::fill(m->pageprot.begin() + first, m->pageprot.begin() + last, protection);
    return apply_protection(m, first, last);
}
