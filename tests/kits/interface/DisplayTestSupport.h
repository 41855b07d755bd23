#ifndef DISPLAY_TEST_SUPPORT_H
#define DISPLAY_TEST_SUPPORT_H

// What the window tests share: choosing the display before the kits first
// connect, a private X server that a test may stop, acting as the window
// manager and the user (xdotool), and screenshots read back as pixels.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <X11/Xlib.h>

#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <Window.h>

#include "../../../kits/interface/WindowPrivate.h"

namespace display_test {

// Runs a shell command and answers its standard output; the exit status
// goes to `status` when asked for.
inline std::string
run(const std::string& command, int* status = nullptr)
{
	std::string output;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return output;
	char buffer[4096];
	size_t count;
	while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, count);
	int result = pclose(pipe);
	if (status != nullptr)
		*status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
	return output;
}


// An X server of the test's own, on a display number it picks itself.
class PrivateXServer {
public:
	PrivateXServer()
	{
		char path[] = "/tmp/tl-xvfb-XXXXXX";
		int fd = mkstemp(path);
		if (fd < 0)
			return;
		fPid = fork();
		if (fPid == 0) {
			dup2(fd, 3);
			int null = open("/dev/null", O_WRONLY);
			dup2(null, 2);
			execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0",
				"1024x768x24", "-nolisten", "tcp", "-noreset", (char*)NULL);
			_exit(127);
		}
		close(fd);
		// Xvfb writes its display number once it accepts clients.
		for (int i = 0; i < 200 && fDisplay.empty(); i++) {
			FILE* file = fopen(path, "r");
			char line[32] = {0};
			if (file != nullptr) {
				if (fgets(line, sizeof(line), file) != nullptr
					&& strchr(line, '\n') != nullptr) {
					line[strcspn(line, "\n")] = '\0';
					fDisplay = std::string(":") + line;
				}
				fclose(file);
			}
			if (fDisplay.empty())
				usleep(50000);
		}
		unlink(path);
	}

	~PrivateXServer() { Stop(); }

	bool IsRunning() const { return fPid > 0 && !fDisplay.empty(); }
	const std::string& Name() const { return fDisplay; }

	void Stop()
	{
		if (fPid <= 0)
			return;
		kill(fPid, SIGTERM);
		waitpid(fPid, nullptr, 0);
		fPid = -1;
	}

private:
	pid_t		fPid = -1;
	std::string	fDisplay;
};


// Waits until the window has drawn and shown everything so far and has
// handled every message that reached it before this call.
inline void
settle(BWindow* window)
{
	BPrivate::WindowPrivate::Flush(window);
	BPrivate::WindowPrivate::Flush(window);
	BMessage reply;
	BMessenger(window).SendMessage('ping', &reply);
	BPrivate::WindowPrivate::Flush(window);
}


// Settles the window until the condition holds, a bounded number of times:
// events from outside (xdotool, a window manager) take their own way in.
template<typename Condition>
bool
eventually(BWindow* window, Condition condition, int tries = 250)
{
	for (int i = 0; i < tries; i++) {
		settle(window);
		if (condition())
			return true;
		usleep(20000);
	}
	return false;
}


inline std::string
window_id(const char* title)
{
	std::string id = run(std::string("xdotool search --name '^") + title
		+ "$' 2>/dev/null | head -1");
	while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
		id.pop_back();
	return id;
}


// Asks a window to close as a window manager's close box does: the test
// process links no Xlib of its own, so the calls are found in the one that
// the kits loaded.
inline bool
send_delete_window(const std::string& id)
{
	auto open = (Display* (*)(const char*))dlsym(RTLD_DEFAULT, "XOpenDisplay");
	auto intern = (Atom (*)(Display*, const char*, Bool))dlsym(RTLD_DEFAULT,
		"XInternAtom");
	auto send = (Status (*)(Display*, Window, Bool, long, XEvent*))dlsym(
		RTLD_DEFAULT, "XSendEvent");
	auto sync = (int (*)(Display*, Bool))dlsym(RTLD_DEFAULT, "XSync");
	auto closeDisplay = (int (*)(Display*))dlsym(RTLD_DEFAULT,
		"XCloseDisplay");
	if (open == nullptr || intern == nullptr || send == nullptr
		|| sync == nullptr || closeDisplay == nullptr)
		return false;
	Display* display = open(nullptr);
	if (display == nullptr)
		return false;
	XEvent event;
	memset(&event, 0, sizeof(event));
	event.xclient.type = ClientMessage;
	event.xclient.window = strtoul(id.c_str(), nullptr, 10);
	event.xclient.message_type = intern(display, "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = intern(display, "WM_DELETE_WINDOW", False);
	event.xclient.data.l[1] = CurrentTime;
	send(display, event.xclient.window, False, NoEventMask, &event);
	sync(display, False);
	closeDisplay(display);
	return true;
}


// A screenshot of the whole screen, kept as a PNG file and read back as
// 0xRRGGBB pixels.
struct Screenshot {
	int width = 0;
	int height = 0;
	std::vector<uint32> pixels;

	uint32 At(int x, int y) const
	{
		if (x < 0 || y < 0 || x >= width || y >= height)
			return 0xffffffff;
		return pixels[size_t(y) * width + x];
	}

	// How many pixels of the rectangle (both edges in it) match.
	int Count(int left, int top, int right, int bottom,
		bool (*match)(uint32)) const
	{
		int count = 0;
		for (int y = top; y <= bottom; y++) {
			for (int x = left; x <= right; x++)
				count += match(At(x, y)) ? 1 : 0;
		}
		return count;
	}
};


inline bool
take_screenshot(const std::string& png, Screenshot* shot)
{
	int status;
	run("import -window root '" + png + "' 2>/dev/null", &status);
	if (status != 0)
		return false;
	std::string ppm = run("/usr/bin/convert '" + png + "' ppm:- 2>/dev/null");
	// P6, width, height, maximum, then the raw bytes.
	int width, height, maximum, consumed = 0;
	if (sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &maximum,
			&consumed) != 3 || maximum != 255)
		return false;
	size_t offset = consumed + 1;
	if (ppm.size() < offset + size_t(width) * height * 3)
		return false;
	shot->width = width;
	shot->height = height;
	shot->pixels.resize(size_t(width) * height);
	const uint8* bytes = (const uint8*)ppm.data() + offset;
	for (size_t i = 0; i < shot->pixels.size(); i++) {
		shot->pixels[i] = bytes[i * 3] << 16 | bytes[i * 3 + 1] << 8
			| bytes[i * 3 + 2];
	}
	return true;
}

}	// namespace display_test

#endif
