// Stand-in libmex: the error exit, printing, and the wrapper through which a test calls a module.
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "mxarray.hpp"

namespace {

std::jmp_buf* g_exit = nullptr;     // set while a module runs
std::string g_message;
int g_messages = 0;
std::string g_printed;

const int guardslots = 4;
mxArray* const guardvalue = reinterpret_cast<mxArray*>(static_cast<uintptr_t>(0x5107));

#if defined(__i386__)
// A Windows thread runs the x87 unit at 53-bit precision; so does this host's caller.
unsigned short getcw()
{
    unsigned short cw;
    __asm__ __volatile__("fnstcw %0" : "=m"(cw) : : "memory");
    return cw;
}
void setcw(unsigned short cw) { __asm__ __volatile__("fldcw %0" : : "m"(cw) : "memory"); }
#endif

}  // namespace

#if defined(__i386__) && defined(__ELF__)
// What a 32-bit Windows callee must keep, checked around every call on a 32-bit x86 Linux
// host (which runs the .mexw32 files through its PE loader): ebx, esi, edi, ebp and the
// stack pointer (the thunk below loads marker values into the four registers and records
// them after the call), the direction flag clear, the x87 stack empty, MXCSR's controls
// unchanged.
// The thunk keeps what it needs in callstate, reached relative to its own address,
// because no register and not even the stack pointer can be trusted after the call.
extern "C" {
__attribute__((visibility("hidden"))) uint32_t callstate[7];    // esp due, esp, ebx, esi, edi, ebp, eflags
__attribute__((visibility("hidden"))) void checkedcall(mexentry entry, int nlhs, mxArray** plhs, int nrhs,
                                                       const mxArray** prhs);
}
__asm__(R"(
    .text
    .globl checkedcall
    .hidden checkedcall
    .type checkedcall, @function
checkedcall:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    call 1f
1:  popl %ecx
    addl $_GLOBAL_OFFSET_TABLE_+(.-1b), %ecx
    movl 20(%esp), %eax
    pushl 36(%esp)
    pushl 36(%esp)
    pushl 36(%esp)
    pushl 36(%esp)
    movl %esp, callstate@GOTOFF(%ecx)
    movl $0x0b0b0b0b, %ebx
    movl $0x5e5e5e5e, %esi
    movl $0xd1d1d1d1, %edi
    movl $0xbebebebe, %ebp
    cld
    call *%eax
    call 2f
2:  popl %ecx
    addl $_GLOBAL_OFFSET_TABLE_+(.-2b), %ecx
    movl %esp, callstate@GOTOFF+4(%ecx)
    movl %ebx, callstate@GOTOFF+8(%ecx)
    movl %esi, callstate@GOTOFF+12(%ecx)
    movl %edi, callstate@GOTOFF+16(%ecx)
    movl %ebp, callstate@GOTOFF+20(%ecx)
    pushfl
    popl callstate@GOTOFF+24(%ecx)
    cld
    movl callstate@GOTOFF(%ecx), %esp
    addl $16, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
    .size checkedcall, .-checkedcall
)");

namespace {

uint32_t g_flags_at_error;      // eflags when the module called mexErrMsgTxt

uint32_t getmxcsr()
{
    uint32_t v;
    __asm__ __volatile__("stmxcsr %0" : "=m"(v) : : "memory");
    return v;
}

// Faults in what the call left of the registers; puts back what it broke.
void check_callee_state(bool failed, uint32_t mxcsr)
{
    static const struct { int slot; uint32_t value; const char* name; } kept[] = {
        {2, 0x0b0b0b0bu, "ebx"}, {3, 0x5e5e5e5eu, "esi"}, {4, 0xd1d1d1d1u, "edi"}, {5, 0xbebebebeu, "ebp"},
    };
    if (!failed) {
        if (callstate[1] != callstate[0])
            mxhost_fault("the stack pointer was not restored");
        for (const auto& k : kept)
            if (callstate[k.slot] != k.value)
                mxhost_fault((std::string(k.name) + " was not preserved").c_str());
    }
    if ((failed ? g_flags_at_error : callstate[6]) & 0x400)
        mxhost_fault("the direction flag was left set");
    unsigned char env[28];
    __asm__ __volatile__("fnstenv %0\n\tfldenv %0" : "+m"(env) : : "memory");
    if ((env[8] | env[9] << 8) != 0xffff) {
        mxhost_fault("the x87 stack was not left empty");
        __asm__ __volatile__("fninit");
    }
    const uint32_t after = getmxcsr(), control = ~0x3fu;   // the exception flags are the callee's to set
    if ((after & control) != (mxcsr & control)) {
        mxhost_fault("MXCSR was not restored");
        __asm__ __volatile__("ldmxcsr %0" : : "m"(mxcsr) : "memory");
    }
}

}  // namespace
#endif

extern "C" {

HOSTAPI
#if defined(__GNUC__)
__attribute__((noreturn))
#endif
void mexErrMsgTxt(const char* message)
{
#if defined(__i386__) && defined(__ELF__)
    __asm__ __volatile__("pushfl\n\tpopl %0\n\tcld" : "=r"(g_flags_at_error) : : "memory", "cc");
#endif
    mxhost_tracef("mexErrMsgTxt");
    ++g_messages;
    g_message = message ? message : "";
    if (!g_exit) {
        std::fprintf(stderr, "mexErrMsgTxt outside a call: %s\n", g_message.c_str());
        std::abort();
    }
    std::longjmp(*g_exit, 1);
}

HOSTAPI int mexPrintf(const char* format, ...)
{
    mxhost_tracef("mexPrintf");
    char text[1024];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_printed += text;
    return length;
}

HOSTAPI int mexhost_call(mexentry entry, int nlhs, int nrhs, const mxArray** prhs, mxArray** out)
{
    const volatile int nslots = nlhs > 1 ? nlhs : 1;
    // The module gets exactly nslots slots; the guard words after them show a write past them.
    mxArray** volatile slots = static_cast<mxArray**>(std::calloc(nslots + guardslots, sizeof(mxArray*)));
    for (int k = 0; k < guardslots; ++k)
        slots[nslots + k] = guardvalue;
    std::vector<uint64_t> sums;
    for (int k = 0; k < nrhs; ++k)
        sums.push_back(mxhost_checksum(prhs[k]));
    g_message.clear();
    g_messages = 0;
    g_printed.clear();
    mxhost_begin_call(mexErrMsgTxt);
#if defined(__i386__)
    unsigned short callercw = 0x027f;
    setcw(callercw);
#endif
#if defined(__i386__) && defined(__ELF__)
    const uint32_t mxcsr = getmxcsr();
#endif
    std::jmp_buf exit;
    volatile int failed = 0;
    g_exit = &exit;
    if (setjmp(exit) == 0)
#if defined(__i386__) && defined(__ELF__)
        checkedcall(entry, nlhs, slots, nrhs, const_cast<const mxArray**>(prhs));
#else
        entry(nlhs, slots, nrhs, const_cast<const mxArray**>(prhs));
#endif
    else
        failed = 1;
    g_exit = nullptr;
#if defined(__i386__)
    if (getcw() != callercw)
        mxhost_fault("the x87 control word was not restored");
    setcw(0x037f);
#endif
#if defined(__i386__) && defined(__ELF__)
    check_callee_state(failed, mxcsr);
#endif
    for (int k = 0; k < guardslots; ++k)
        if (slots[nslots + k] != guardvalue)
            mxhost_fault("an output slot past those provided was written");
    for (int k = 0; k < nrhs; ++k)
        if (mxhost_checksum(prhs[k]) != sums[static_cast<size_t>(k)])
            mxhost_fault("an input was changed");
    mxhost_end_call(failed, slots, nslots);
    for (int k = 0; k < nslots; ++k)
        out[k] = slots[k];
    std::free(slots);
    return failed;
}

HOSTAPI const char* mexhost_message(void) { return g_message.c_str(); }
HOSTAPI int mexhost_messages(void) { return g_messages; }
HOSTAPI const char* mexhost_printed(void) { return g_printed.c_str(); }

}  // extern "C"
