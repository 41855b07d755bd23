#include "host/Display.h"

namespace BPrivate {

namespace {

// Windows that are drawn but shown nowhere: each window's own buffer is
// its picture, and its events are those the process posts itself.
class OffscreenWindow : public HostWindow {
public:
	void SetTitle(const char*) override { }
	void SetFrame(int32, int32, int32, int32) override { }
	void Show() override { }
	void Hide() override { }
	void Activate() override { }
	// Key text is posted by the process itself, in UTF-8 already.
	void TakeTextInput() override { }
	void Present(const PixelBuffer&, const IntRect&) override { }
	status_t Sync() override { return B_OK; }
};


class OffscreenDisplay : public Display {
public:
	const char* Name() const override { return "offscreen"; }
	IntRect ScreenFrame() override { return IntRect(0, 0, 1023, 767); }
	bool IsConnected() const override { return true; }
	HostWindow* CreateWindow(const HostWindowSpec&,
		std::shared_ptr<HostWindowClient>) override
	{
		return new OffscreenWindow;
	}
};

} // namespace


Display*
create_offscreen_display()
{
	return new OffscreenDisplay;
}

} // namespace BPrivate
