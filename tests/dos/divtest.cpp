// DIVTEST: the divide-error entry of platform/pc on a real (emulated) 386.
// Each case divides by zero, or overflows, in one addressing form; the
// stand-in handler answers "continue", so each must come back at the next
// instruction with quotient and remainder 0 and every other register intact.
// Writes one line per case to DIVTEST.OUT; the exit code counts failures.
#include "lifecycle/handlers.h"
#include "platform/dos_process.h"
#include "platform/program.h"
#include "tests/dos/tool.h"

using namespace tool;

namespace {

uint16_t handler_calls;
uint16_t out;
uint8_t failures;

asm(R"(
    .pushsection .data.divtest_zero, "aw", @progbits
    .balign 4
    .globl divtest_zero
divtest_zero:
    .long 0, 0
    .popsection
)");
extern "C" uint32_t divtest_zero[2];

void report(const char* form, bool ok) {
    uint8_t n = 0;
    while (form[n]) ++n;
    write(out, form, n);
    write(out, ok ? " ok\r\n" : " FAIL\r\n", ok ? 5 : 7);
    if (!ok) ++failures;
}

constexpr uint32_t a_in = 0x12345678, d_in = 0x9ABCDEF0;
constexpr uint32_t a_byte = 0x12340000, a_word = 0x12340000, d_word = 0x9ABC0000;

// Checks the result of one case and that the handler ran once for it.
void expect(const char* form, uint32_t a, uint32_t d, uint32_t a_want, uint32_t d_want) {
    static uint16_t expected_calls;
    ++expected_calls;
    report(form, a == a_want && d == d_want && handler_calls == expected_calls);
}

uint32_t zero_at(int offset) { return near_offset(divtest_zero) - offset; }

}  // namespace

// The core's handlers, as the entries call them.
void break_handler() { tool_exit(0xFF); }
void divide_error_handler() { ++handler_calls; }

uint8_t tool_main() {
    static const char out_name[] = "DIVTEST.OUT";
    out = open_for_append(out_name);
    if (out == 0) return 0xFE;
    FarAddress previous = dos_get_vector(0);
    dos_set_vector(0, program_divide_handler_entry());

    uint32_t a, d;
    a = a_in, d = d_in;
    asm volatile("divb %%bl" : "+a"(a), "+d"(d) : "b"(0u));
    expect("div bl", a, d, a_byte, d_in);
    a = a_in, d = d_in;
    asm volatile("idivw %%cx" : "+a"(a), "+d"(d) : "c"(0u));
    expect("idiv cx", a, d, a_word, d_word);
    a = a_in, d = d_in;
    asm volatile("divl %%esi" : "+a"(a), "+d"(d) : "S"(0u));
    expect("div esi", a, d, 0, 0);
    a = a_in, d = d_in;
    asm volatile("divw (%%bx)" : "+a"(a), "+d"(d) : "b"(zero_at(0)));
    expect("div word [bx]", a, d, a_word, d_word);
    a = a_in, d = d_in;
    asm volatile("idivb 4(%%bx,%%si)" : "+a"(a), "+d"(d) : "b"(zero_at(4)), "S"(0u));
    expect("idiv byte [bx+si+4]", a, d, a_byte, d_in);
    a = a_in, d = d_in;
    asm volatile("divw 0x1234(%%di)" : "+a"(a), "+d"(d) : "D"(zero_at(0x1234)));
    expect("div word [di+1234h]", a, d, a_word, d_word);
    a = a_in, d = d_in;
    asm volatile("divw divtest_zero" : "+a"(a), "+d"(d));
    expect("div word [disp16]", a, d, a_word, d_word);
    a = a_in, d = d_in;
    asm volatile("divl %%cs:(%%di)" : "+a"(a), "+d"(d) : "D"(zero_at(0)));
    expect("div dword cs:[di]", a, d, 0, 0);
    a = a_in, d = d_in;
    asm volatile("addr32 divw divtest_zero" : "+a"(a), "+d"(d));
    expect("div word [disp32]", a, d, a_word, d_word);
    a = a_in, d = d_in;
    asm volatile("divl (%%esi,%%ebx,2)" : "+a"(a), "+d"(d) : "S"(zero_at(0)), "b"(0u));
    expect("div dword [esi+ebx*2]", a, d, 0, 0);
    a = a_in, d = d_in;
    asm volatile("divw divtest_zero(,%%ebx,4)" : "+a"(a), "+d"(d) : "b"(0u));
    expect("div word [ebx*4+disp32]", a, d, a_word, d_word);
    a = a_in, d = d_in;
    asm volatile("pushl %%ebp\n\tmovl %2, %%ebp\n\tidivl 8(%%ebp)\n\tpopl %%ebp" : "+a"(a), "+d"(d) : "r"(zero_at(8)));
    expect("idiv dword [ebp+8]", a, d, 0, 0);
    a = a_in, d = d_in;
    asm volatile("movw %%ds, %%cx\n\tmovw %%cx, %%gs\n\txorl %%ecx, %%ecx\n\tdivb %%gs:0x100(%%ebx,%%ecx,1)"
                 : "+a"(a), "+d"(d)
                 : "b"(zero_at(0x100))
                 : "ecx");
    expect("div byte gs:[ebx+ecx+100h]", a, d, a_byte, d_in);
    a = 0xFFFF, d = d_in;
    asm volatile("divb %%bl" : "+a"(a), "+d"(d) : "b"(1u));
    expect("div bl, quotient too big", a, d, 0, d_in);
    a = 0, d = 5;
    asm volatile("divl %%ebx" : "+a"(a), "+d"(d) : "b"(1u));
    expect("div ebx, quotient too big", a, d, 0, 0);

    // The registers that take no result come back as they were.
    uint32_t b = zero_at(0), c = 0x33333333, s = 0x11111111, di = 0x22222222;
    a = a_in, d = d_in;
    asm volatile("divw (%%bx)" : "+a"(a), "+d"(d), "+b"(b), "+c"(c), "+S"(s), "+D"(di));
    expect("div word [bx], other registers", a, d, a_word, d_word);
    report("other registers kept", b == zero_at(0) && c == 0x33333333 && s == 0x11111111 && di == 0x22222222);

    // A software INT 0 returns after itself, nothing changed.
    a = a_in, d = d_in;
    asm volatile("int $0\n\tnop" : "+a"(a), "+d"(d));
    expect("int 0", a, d, a_in, d_in);

    dos_set_vector(0, previous);
    close(out);
    return failures;
}
