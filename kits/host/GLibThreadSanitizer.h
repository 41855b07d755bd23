#ifndef HOST_GLIB_THREAD_SANITIZER_H
#define HOST_GLIB_THREAD_SANITIZER_H

// For a program that talks D-Bus through GIO (directly, or through the
// kits): GLib's worker thread hands memory over through futexes that
// ThreadSanitizer does not see, so what it reports from inside GLib's own
// calls is not the program's. Included once by the program's main file:
// only a program's own definition takes the place of the sanitizer's.

#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__((visibility("default"), used)) const char*
__tsan_default_suppressions()
{
	return "called_from_lib:libglib-2.0.so.0\n"
		   "called_from_lib:libgio-2.0.so.0\n"
		   "called_from_lib:libgobject-2.0.so.0\n";
}
#endif

#endif
