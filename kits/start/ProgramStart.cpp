// The start-up code of a program file. The file is a shared object, so that
// the Deskbar host can load it as an add-on, that also carries an
// interpreter and an entry point, so that the kernel can run it.

#include <limits.h>
#include <unistd.h>

#include "app/RosterPrivate.h"
#include "host/GLibThreadSanitizer.h"

#if !defined(__x86_64__)
#error "program files are built for x86-64 only"
#endif

extern "C" {

// The kernel starts the file through the dynamic linker named here.
__attribute__((section(".interp"), used))
const char _kits_program_interpreter[] = KITS_INTERPRETER;

int main(int argc, char** argv, char** environment);

__attribute__((visibility("hidden"), used)) int
_kits_program_start(int argc, char** argv, char** environment)
{
	// No application object registers the program: its own file is known
	// from the kernel, as the file it started.
	char path[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length > 0) {
		path[length] = '\0';
		BPrivate::register_running_program(path);
	}
	return main(argc, argv, environment);
}
}

// The entry point: the dynamic linker jumps here with the stack as the
// kernel left it (argc, argv, environment) and its own finaliser in %rdx.
// The C library's start-up runs the file's initialisers (found through its
// dynamic section) and calls _kits_program_start().
__asm__("	.text\n"
		"	.globl	_kits_program_entry\n"
		"	.hidden	_kits_program_entry\n"
		"	.type	_kits_program_entry, @function\n"
		"_kits_program_entry:\n"
		"	xorl	%ebp, %ebp\n"
		"	movq	%rdx, %r9\n"
		"	popq	%rsi\n"
		"	movq	%rsp, %rdx\n"
		"	andq	$-16, %rsp\n"
		"	pushq	%rax\n"
		"	pushq	%rsp\n"
		"	xorl	%r8d, %r8d\n"
		"	xorl	%ecx, %ecx\n"
		"	leaq	_kits_program_start(%rip), %rdi\n"
		"	call	*__libc_start_main@GOTPCREL(%rip)\n"
		"	hlt\n"
		"	.size	_kits_program_entry, . - _kits_program_entry\n");
