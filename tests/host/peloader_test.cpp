// The host's PE loader on copies of the shipped .mexw32 files: start-up and close-down,
// a rebased image, imports it cannot serve, and entries patched to break what a Windows
// callee must keep, which the call wrapper must report.
#include <sys/stat.h>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include "host/peloader.hpp"
#include "tests/support/hostcall.hpp"

namespace {

std::string original(const std::string& module)
{
    return std::string(MIXFILT_MODULE_DIR) + "/" + module + MIXFILT_MODULE_EXT;
}

std::vector<char> readfile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A copy of the module's file under another name, with every occurrence of the text from
// (with its terminating zero) replaced by to, of the same length.
std::string copyof(const std::string& module, const std::string& name, const std::string& from = "",
                   const std::string& to = "")
{
    std::vector<char> bytes = readfile(original(module));
    if (!from.empty()) {
        const std::string key(from.c_str(), from.size() + 1);
        size_t replaced = 0;
        for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), key.begin(), key.end())) != bytes.end();
             ++replaced)
            at = std::copy(to.begin(), to.end(), at);
        EXPECT_GT(replaced, 0u) << from;
    }
    mkdir(MIXFILT_SCRATCH_DIR, 0777);
    const std::string path = std::string(MIXFILT_SCRATCH_DIR) + "/" + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

pemodule* load(const std::string& path)
{
    std::string error;
    pemodule* m = pe_load(path, &error);
    EXPECT_NE(m, nullptr) << error;
    return m;
}

mexentry entryof(pemodule* m)
{
    mexentry entry;
    void* f = pe_export_ordinal(m, 1);
    std::memcpy(&entry, &f, sizeof entry);
    return entry;
}

// tallmix(A, COLS, X) with a 2 x 2 A: Y = A(:, 2) * 3.
hostresult calltallmix(mexentry entry)
{
    return hostcall(entry, 1, {dmatrix(2, 2, {1, 2, 3, 4}), drow({2}), drow({3})});
}

class Peloader : public ::testing::Test {
protected:
    void TearDown() override { releaseall(); }
};

TEST_F(Peloader, StartsAndClosesDownAsWindowsDoes)
{
    const size_t blocks = pe_shim_live_blocks(), locks = pe_shim_live_locks();
    pe_shimcalls_clear();
    pemodule* m = load(copyof("broadplus", "lifecycle.mexw32"));
    ASSERT_NE(m, nullptr);
    const std::vector<std::string> startup = pe_shimcalls();
    // The runtime looks for a shared libgcc (there is none: it registers its frames itself)
    // and sets up its lock for thread-exit callbacks.
    EXPECT_NE(std::find(startup.begin(), startup.end(), "GetModuleHandleA"), startup.end());
    EXPECT_NE(std::find(startup.begin(), startup.end(), "InitializeCriticalSection"), startup.end());
    EXPECT_EQ(pe_shim_live_locks(), locks + 1);
    // A call needs nothing of the runtime.
    pe_shimcalls_clear();
    hostresult r = hostcall(entryof(m), 1, {dmatrix(1, 2, {1, 2}), drow({10, 20})});
    ASSERT_FALSE(r.failed) << r.message;
    EXPECT_EQ(valuesof(r.out[0]), (std::vector<double>{11, 22}));
    EXPECT_EQ(r.faults, "");
    EXPECT_EQ(pe_shimcalls(), std::vector<std::string>{});
    // Process detach gives back every block and lock that start-up took.
    pe_unload(m);
    EXPECT_EQ(pe_shim_live_blocks(), blocks);
    EXPECT_EQ(pe_shim_live_locks(), locks);
}

TEST_F(Peloader, ARebasedImageRunsTheSame)
{
    pemodule* first = load(copyof("tallmix", "first.mexw32"));
    pemodule* second = load(copyof("tallmix", "second.mexw32"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(pe_base(first), pe_preferred_base(first));
    EXPECT_NE(pe_base(second), pe_preferred_base(second));     // its place was taken: relocated
    for (pemodule* m : {first, second}) {
        EXPECT_EQ(pe_exportname(m, 1), "_mexFunction");
        EXPECT_EQ(pe_export(m, "_mexFunction"), pe_export_ordinal(m, 1));
        EXPECT_EQ(pe_export(m, "mexFunction"), nullptr);
        EXPECT_EQ(pe_export_ordinal(m, 2), nullptr);
        hostresult r = calltallmix(entryof(m));
        ASSERT_FALSE(r.failed) << r.message;
        EXPECT_EQ(valuesof(r.out[0]), (std::vector<double>{9, 12}));
        EXPECT_EQ(r.faults, "");
    }
    pe_unload(second);
    pe_unload(first);
}

TEST_F(Peloader, AnImportItCannotServeFailsTheLoadByName)
{
    const struct { const char* from; const char* to; const char* named; } cases[] = {
        {"mxGetPr", "mxGetPq", "libmx.dll!mxGetPq"},
        {"libmex.dll", "libmez.dll", "libmez.dll!mexErrMsgTxt"},
        {"GetLastError", "GetLastErrox", "KERNEL32.dll!GetLastErrox"},
        {"_iob", "_iox", "msvcrt.dll!_iox"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(pe_load(copyof("tallmix", "unservable.mexw32", c.from, c.to), &error), nullptr) << c.named;
        EXPECT_NE(error.find("cannot serve the import " + std::string(c.named)), std::string::npos) << error;
    }
    EXPECT_EQ(pe_module_named("unservable.mexw32"), nullptr);
}

// The module's entry replaced by a few bytes of code, in memory after loading.
struct patchcase {
    const char* label;
    std::vector<unsigned char> code;
    const char* fault;
};

TEST_F(Peloader, TheCallWrapperReportsWhatACalleeMustKeep)
{
    const patchcase cases[] = {
        {"returns at once", {0xc3}, ""},
        {"clears ebx", {0x31, 0xdb, 0xc3}, "ebx was not preserved"},
        {"clears esi", {0x31, 0xf6, 0xc3}, "esi was not preserved"},
        {"clears edi", {0x31, 0xff, 0xc3}, "edi was not preserved"},
        {"clears ebp", {0x31, 0xed, 0xc3}, "ebp was not preserved"},
        {"pops its arguments", {0xc2, 0x04, 0x00}, "the stack pointer was not restored"},
        {"sets the direction flag", {0xfd, 0xc3}, "the direction flag was left set"},
        {"leaves a value on the x87 stack", {0xd9, 0xee, 0xc3}, "the x87 stack was not left empty"},
        {"sets 64-bit precision", {0x50, 0xd9, 0x3c, 0x24, 0x66, 0x81, 0x0c, 0x24, 0x00, 0x03, 0xd9, 0x2c, 0x24, 0x58, 0xc3},
         "the x87 control word was not restored"},
        {"sets flush-to-zero", {0x50, 0x0f, 0xae, 0x1c, 0x24, 0x81, 0x0c, 0x24, 0x00, 0x80, 0x00, 0x00, 0x0f, 0xae, 0x14,
                                0x24, 0x58, 0xc3},
         "MXCSR was not restored"},
    };
    for (const patchcase& c : cases) {
        pemodule* m = load(copyof("tallmix", "patched.mexw32"));
        ASSERT_NE(m, nullptr);
        const uintptr_t entry = uintptr_t(pe_export_ordinal(m, 1));
        uint32_t old = 0;
        ASSERT_TRUE(pe_protect(entry, c.code.size(), 0x40, &old));     // PAGE_EXECUTE_READWRITE
        std::memcpy(reinterpret_cast<void*>(entry), c.code.data(), c.code.size());
        hostresult r = calltallmix(entryof(m));
        EXPECT_FALSE(r.failed) << c.label;
        EXPECT_EQ(r.out[0], nullptr) << c.label;        // no result: an entry test fails
        EXPECT_EQ(r.faults, c.fault) << c.label;
        pe_unload(m);
        releaseall();
    }
}

}  // namespace
