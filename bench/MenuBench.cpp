// Opening a pop-up menu of six entries: from Go() to the menu drawn and on
// the display, then closed again. Offscreen unless TL_BENCH_DISPLAY=x11
// (with a DISPLAY), where it is the menu window on the X server.

#include <unistd.h>

#include <chrono>

#include <benchmark/benchmark.h>

#include <Looper.h>
#include <Message.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <Window.h>

#include "interface/MenuPrivate.h"
#include "interface/WindowPrivate.h"
#include "WindowBenchMain.h"

namespace {

using BPrivate::MenuPrivate;


void
BM_OpenMenu(benchmark::State& state)
{
	BLooper* target = new BLooper("target");
	target->Run();
	BPopUpMenu* menu = new BPopUpMenu("Menu", true, true, B_ITEMS_IN_COLUMN);
	menu->SetFont(be_plain_font, B_FONT_ALL);
	const char* labels[] = {"About ...", NULL, "Settings ...", "Console ...",
		NULL, "Quit"};
	for (const char* label : labels) {
		if (label == NULL)
			menu->AddSeparatorItem();
		else
			menu->AddItem(new BMenuItem(label, new BMessage('cmd '), 0, 0));
	}
	// The target is a running looper, which every item takes.
	(void)menu->SetTargetForItems(target);
	menu->SetRadioMode(false);

	for (auto _ : state) {
		auto start = std::chrono::steady_clock::now();
		menu->Go(BPoint(200, 100), true, false, true);
		BWindow* window = menu->Window();
		// A menu that has gone has nothing to flush.
		(void)BPrivate::WindowPrivate::Flush(window);
		auto shown = std::chrono::steady_clock::now();
		state.SetIterationTime(
			std::chrono::duration<double>(shown - start).count());
		// The loop below waits until no menu is open.
		(void)MenuPrivate::CloseOpen();
		while (MenuPrivate::OpenMenu() != NULL)
			usleep(100);
	}
	delete menu;
	target->Lock();
	target->Quit();
}

} // namespace

BENCHMARK(BM_OpenMenu)->UseManualTime()->Unit(benchmark::kMicrosecond);

int
main(int argc, char** argv)
{
	return run_window_benchmarks(argc, argv);
}
