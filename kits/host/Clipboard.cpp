#include "host/Clipboard.h"

#include <string.h>

#include <mutex>

#include "host/Display.h"


namespace BPrivate {

namespace {

// The clipboard of a process without a display.
class LocalClipboard : public HostClipboard {
public:
	status_t SetText(const std::string& text) override
	{
		std::lock_guard<std::mutex> guard(fLock);
		fText = text;
		return B_OK;
	}

	status_t GetText(std::string* text) override
	{
		std::lock_guard<std::mutex> guard(fLock);
		*text = fText;
		return B_OK;
	}

private:
	std::mutex fLock;
	std::string fText;
};

} // namespace


HostClipboard*
HostClipboard::Default()
{
	// Never destroyed: threads may still copy while the process exits.
	static HostClipboard* clipboard = []() -> HostClipboard* {
		HostClipboard* x11 = NULL;
		if (strcmp(Display::Default()->Name(), "x11") == 0)
			x11 = create_x11_clipboard(NULL);
		return x11 != NULL ? x11 : new LocalClipboard;
	}();
	return clipboard;
}

} // namespace BPrivate
