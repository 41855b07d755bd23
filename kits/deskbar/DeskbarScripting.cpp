#include "deskbar/DeskbarItems.h"

#include <cxxabi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <typeinfo>

#include <AppDefs.h>
#include <Control.h>
#include <File.h>
#include <InterfaceDefs.h>
#include <OS.h>
#include <TextView.h>
#include <TypeConstants.h>
#include <View.h>
#include <Window.h>

#include "app/LooperPort.h"
#include "host/FileSystem.h"
#include "interface/MenuPrivate.h"
#include "interface/WindowPrivate.h"
#include "storage/StoragePrivate.h"

namespace BPrivate {

namespace {

// A window whose thread is busy (a menu tracked on it, a first drawing) is
// not waited for longer than this by the list, and than kBusyWait by a
// request aimed at it.
const bigtime_t kWindowLockTimeout = 500000;
// How long a window that is busy (drawing, tracking a menu) may keep a
// request by title waiting.
const bigtime_t kBusyWait = 5000000;
// How long a menu that a click opens may take to appear.
const bigtime_t kMenuWait = 3000000;
const off_t kMaxPNGSize = 48 * 1024 * 1024;


// A window of the process, locked for as long as the object lives.
class LockedWindow {
public:
	LockedWindow(std::shared_ptr<LooperPort> port,
		bigtime_t timeout = kWindowLockTimeout) :
		fPort(port),
		fWindow(NULL)
	{
		if (fPort->Lock(timeout) != B_OK)
			return;
		fWindow = dynamic_cast<BWindow*>(fPort->Looper());
		if (fWindow == NULL)
			fPort->Unlock();
	}

	~LockedWindow()
	{
		if (fWindow != NULL)
			fPort->Unlock();
	}

	BWindow* Window() const { return fWindow; }

private:
	std::shared_ptr<LooperPort> fPort;
	BWindow* fWindow;
};


std::string
class_name(const void* /*object*/, const std::type_info& type)
{
	int status = 0;
	char* name = abi::__cxa_demangle(type.name(), NULL, NULL, &status);
	std::string result = status == 0 && name != NULL ? name : type.name();
	free(name);
	return result;
}


std::string
quoted(const char* text)
{
	std::string result = "\"";
	for (const char* c = text != NULL ? text : ""; *c != '\0'; c++) {
		if (*c == '\n')
			result += "\\n";
		else if (*c == '"' || *c == '\\')
			result += std::string("\\") + *c;
		else
			result += *c;
	}
	return result + "\"";
}


std::string
rect_text(BRect rect)
{
	char text[96];
	snprintf(text, sizeof(text), "(%g,%g,%g,%g)", rect.left, rect.top,
		rect.right, rect.bottom);
	return text;
}


// The open windows that are not only ports of other loopers, in the order
// they were made; a window that stays busy shows as NULL.
std::vector<std::shared_ptr<LooperPort>>
window_ports()
{
	std::vector<std::shared_ptr<LooperPort>> windows;
	for (const auto& port : LooperPort::All()) {
		// Looper() is stable while the list holds the port; only the type
		// is looked at here, the window itself only under its lock.
		if (dynamic_cast<BWindow*>(port->Looper()) != NULL)
			windows.push_back(port);
	}
	return windows;
}


// "#N" (the list's number), "window:TITLE", or an item's name. A title that
// only a window still busy after kBusyWait might have gives B_BUSY, so that
// the caller can ask again, rather than B_NAME_NOT_FOUND.
status_t
find_target(const std::vector<ItemView>& items, const char* target,
	std::shared_ptr<LooperPort>* found)
{
	std::vector<std::shared_ptr<LooperPort>> windows = window_ports();
	if (target[0] == '#') {
		int index = atoi(target + 1);
		if (index < 1 || (size_t)index > windows.size())
			return B_NAME_NOT_FOUND;
		*found = windows[index - 1];
		return B_OK;
	}
	if (strncmp(target, "window:", 7) == 0) {
		bigtime_t deadline = system_time() + kBusyWait;
		for (;;) {
			bool busy = false;
			for (const auto& port : window_ports()) {
				LockedWindow window(port);
				if (window.Window() == NULL)
					busy = true;
				else if (strcmp(window.Window()->Title(), target + 7) == 0) {
					*found = port;
					return B_OK;
				}
			}
			if (!busy)
				return B_NAME_NOT_FOUND;
			if (system_time() > deadline)
				return B_BUSY;
		}
	}
	for (const ItemView& item : items) {
		if (item.name == target && item.window != NULL) {
			*found = LooperPort::ForLooper(item.window);
			if (*found != nullptr)
				return B_OK;
		}
	}
	return B_NAME_NOT_FOUND;
}


// Runs `action` with the target's window locked. A window still busy after
// kBusyWait gives B_BUSY, so that the caller can ask again.
template <typename Action>
status_t
with_target_window(const std::vector<ItemView>& items, const char* target,
	Action action)
{
	std::shared_ptr<LooperPort> port;
	status_t status = find_target(items, target, &port);
	if (status != B_OK)
		return status;
	LockedWindow window(port, kBusyWait);
	if (window.Window() == NULL)
		return B_BUSY;
	return action(window.Window());
}


void
dump_view(BView* view, int depth, std::string& text)
{
	text += std::string(2 * depth, ' ') + class_name(view, typeid(*view)) + " "
		+ quoted(view->Name()) + " frame=" + rect_text(view->Frame());
	if (BControl* control = dynamic_cast<BControl*>(view)) {
		text += " label=" + quoted(control->Label());
		text += " value=" + std::to_string(control->Value());
		text += std::string(" enabled=")
			+ (control->IsEnabled() ? "yes" : "no");
	}
	if (BTextView* textView = dynamic_cast<BTextView*>(view))
		text += " text=" + quoted(textView->Text());
	text += std::string(" hidden=") + (view->IsHidden() ? "yes" : "no") + "\n";
	for (int32 i = 0; i < view->CountChildren(); i++)
		dump_view(view->ChildAt(i), depth + 1, text);
}


status_t
post_mouse(BWindow* window, BPoint where, uint32 buttons)
{
	BMessage down(B_MOUSE_DOWN);
	// Fresh messages take any field.
	(void)down.AddInt64("when", system_time());
	(void)down.AddPoint("where", where);
	(void)down.AddInt32("buttons", buttons);
	(void)down.AddInt32("modifiers", 0);
	(void)down.AddInt32("clicks", 1);
	status_t status = window->PostMessage(&down);
	if (status != B_OK)
		return status;
	BMessage up(B_MOUSE_UP);
	(void)up.AddInt64("when", system_time());
	(void)up.AddPoint("where", where);
	(void)up.AddInt32("buttons", 0);
	(void)up.AddInt32("modifiers", 0);
	return window->PostMessage(&up);
}

} // namespace


status_t
script_list(const std::vector<ItemView>& items, BMessage* reply)
{
	std::vector<std::shared_ptr<LooperPort>> windows = window_ports();
	for (const ItemView& item : items) {
		int number = 0;
		for (size_t i = 0; i < windows.size(); i++) {
			if (windows[i]->Looper() == item.window)
				number = i + 1;
		}
		char line[512];
		snprintf(line, sizeof(line), "item %d %s route=%s window=#%d", item.id,
			quoted(item.name.c_str()).c_str(), item.route.c_str(), number);
		// A fresh reply takes any field.
		(void)reply->AddString("line", line);
	}
	for (size_t i = 0; i < windows.size(); i++) {
		LockedWindow window(windows[i]);
		std::string line = "window #" + std::to_string(i + 1) + " ";
		if (window.Window() == NULL)
			line += "(busy)";
		else {
			BWindow* w = window.Window();
			line += quoted(w->Title()) + " " + class_name(w, typeid(*w))
				+ " frame=" + rect_text(w->Frame())
				+ " hidden=" + (w->IsHidden() ? "yes" : "no");
		}
		// A fresh reply takes any field.
		(void)reply->AddString("line", line.c_str());
	}
	if (BPopUpMenu* menu = MenuPrivate::OpenMenu()) {
		std::string line = "menu open:";
		for (const MenuPrivate::Entry& entry : MenuPrivate::Entries(menu))
			line += entry.separator ? " ---"
									: " " + quoted(entry.label.c_str());
		// A fresh reply takes any field.
		(void)reply->AddString("line", line.c_str());
	}
	return B_OK;
}


status_t
script_dump(const std::vector<ItemView>& items, const char* target,
	BMessage* reply)
{
	return with_target_window(items, target, [&](BWindow* w) -> status_t {
		std::string text = class_name(w, typeid(*w)) + " " + quoted(w->Title())
			+ " frame=" + rect_text(w->Frame())
			+ " hidden=" + (w->IsHidden() ? "yes" : "no") + "\n";
		for (int32 i = 0; i < w->CountChildren(); i++)
			dump_view(w->ChildAt(i), 1, text);
		// A fresh reply takes any field.
		(void)reply->AddString("text", text.c_str());
		return B_OK;
	});
}


status_t
script_click(const std::vector<ItemView>& items, const BMessage& request)
{
	int32 buttons = B_PRIMARY_MOUSE_BUTTON;
	// A request without buttons clicks the primary one.
	(void)request.FindInt32("buttons", &buttons);
	const char* target;
	if (request.FindString("target", &target) == B_OK) {
		return with_target_window(items, target, [&](BWindow* w) -> status_t {
			// An item is clicked in its view's middle, a window in its own.
			BView* view = w->FindView(target);
			BPoint where;
			if (view != NULL) {
				BRect bounds = view->Bounds();
				where = view->ConvertToScreen(
					BPoint((bounds.left + bounds.right) / 2,
						(bounds.top + bounds.bottom) / 2));
				where -= w->Frame().LeftTop();
			} else {
				BRect bounds = w->Bounds();
				where = BPoint(bounds.Width() / 2, bounds.Height() / 2);
			}
			return post_mouse(w, where, buttons);
		});
	}

	BPoint point(request.FindFloat("x"), request.FindFloat("y"));
	// The newest shown window under the point takes it.
	std::vector<std::shared_ptr<LooperPort>> windows = window_ports();
	for (auto port = windows.rbegin(); port != windows.rend(); port++) {
		LockedWindow window(*port);
		BWindow* w = window.Window();
		if (w == NULL || w->IsHidden() || !w->Frame().Contains(point))
			continue;
		return post_mouse(w, point - w->Frame().LeftTop(), buttons);
	}
	return B_NAME_NOT_FOUND;
}


status_t
script_type(const std::vector<ItemView>& items, const BMessage& request)
{
	const char* text;
	const char* target;
	if (request.FindString("text", &text) != B_OK
		|| request.FindString("target", &target) != B_OK)
		return B_BAD_VALUE;
	return with_target_window(items, target, [&](BWindow* w) -> status_t {
		status_t status;
		for (const char* c = text; *c != '\0';) {
			// One UTF-8 character per key.
			int length = 1;
			while (length < 4 && ((unsigned char)c[length] & 0xc0) == 0x80)
				length++;
			std::string bytes(c, length);
			c += length;
			for (uint32 what : {(uint32)B_KEY_DOWN, (uint32)B_KEY_UP}) {
				BMessage key(what);
				// A fresh message takes any field.
				(void)key.AddInt64("when", system_time());
				(void)key.AddInt32("modifiers", 0);
				(void)key.AddInt32("key", 0);
				(void)key.AddInt32("raw_char", (uint8)bytes[0]);
				(void)key.AddString("bytes", bytes.c_str());
				status = w->PostMessage(&key);
				if (status != B_OK)
					return status;
			}
		}
		return B_OK;
	});
}


status_t
script_choose_menu(const char* label)
{
	bigtime_t deadline = system_time() + kMenuWait;
	// A pause cut short only looks again sooner.
	while (MenuPrivate::OpenMenu() == NULL && system_time() < deadline)
		(void)snooze(20000);
	if (MenuPrivate::OpenMenu() == NULL)
		return kNoOpenMenu;
	// No label closes the menu without a choice.
	if (label[0] == '\0')
		return MenuPrivate::CloseOpen();
	return MenuPrivate::ChooseOpen(label);
}


status_t
script_save_png(const std::vector<ItemView>& items, const char* target,
	const char* scratchFolder, BMessage* reply)
{
	return with_target_window(items, target, [&](BWindow* w) -> status_t {
		std::string path = std::string(scratchFolder) + "/picture-"
			+ std::to_string(find_thread(NULL)) + ".png";
		status_t status = WindowPrivate::SavePNG(w, path.c_str());
		if (status != B_OK)
			return status;
		BFile file(path.c_str(), B_READ_ONLY);
		std::string bytes;
		status = file.InitCheck();
		if (status == B_OK)
			status = storage_read_file(file, kMaxPNGSize, &bytes);
		// A picture left behind in the scratch folder is written over next
		// time.
		(void)host_remove(path.c_str());
		if (status == B_OK)
			status = reply->AddData("png", B_RAW_TYPE, bytes.data(),
				bytes.size());
		return status;
	});
}

} // namespace BPrivate
