#ifndef HOST_CLIPBOARD_H
#define HOST_CLIPBOARD_H

#include <string>

#include <SupportDefs.h>

namespace BPrivate {

// The desktop's clipboard for text, in UTF-8. On X11 it is the CLIPBOARD
// selection, which other programs paste from and copy into; without a
// display it is the process's own.
class HostClipboard {
public:
	// Chosen at first use: X11 when the display is, the process's own
	// otherwise.
	static HostClipboard* Default();

	virtual ~HostClipboard() { }
	// Offers the text to other programs until something else is copied.
	[[nodiscard]] virtual status_t SetText(const std::string& text) = 0;
	// What was copied last, here or elsewhere; "" when nothing was.
	// B_TIMED_OUT when the program holding it does not answer in time.
	[[nodiscard]] virtual status_t GetText(std::string* text) = 0;
};

// NULL when the display cannot be reached.
HostClipboard* create_x11_clipboard(const char* displayName);

} // namespace BPrivate

#endif
