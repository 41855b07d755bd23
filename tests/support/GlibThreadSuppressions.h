#ifndef GLIB_THREAD_SUPPRESSIONS_H
#define GLIB_THREAD_SUPPRESSIONS_H

// Included by one source of a test program that runs GLib's bus thread.
// The sanitizer's runtime asks the program itself, before its libraries,
// for the suppressions.

#if defined(__SANITIZE_THREAD__)
// GLib's bus thread hands memory over through futexes that ThreadSanitizer
// does not see; what it reports from inside GLib's own calls is not ours.
extern "C" const char*
__tsan_default_suppressions()
{
	return "called_from_lib:libglib-2.0.so.0\n"
		   "called_from_lib:libgio-2.0.so.0\n"
		   "called_from_lib:libgobject-2.0.so.0\n";
}
#endif

#endif
