#include "DeskbarView.h"

#include <stdio.h>

#include <AppDefs.h>
#include <Bitmap.h>
#include <Entry.h>
#include <File.h>
#include <InterfaceDefs.h>
#include <MenuItem.h>
#include <OS.h>
#include <PopUpMenu.h>
#include <Resources.h>
#include <Roster.h>

#include "CDDBLooper.h"
#include "DiscNotice.h"
#include "MessageCodes.h"
#include "ProgramIdentity.h"
#include "RuntimeInfo.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsKeys.h"

namespace {

const BRect kIconBounds(0, 0, 15, 15);
const int32 kEnabledIconId = 3;
const int32 kDisabledIconId = 4;
const type_code kMiniIconType = 'MICN';
const rgb_color kBackground = {190, 190, 190, 255};

} // namespace


DeskbarView::DeskbarView() :
	BView(kIconBounds, kDeskbarItemName, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_PULSE_NEEDED),
	fEnabledIcon(NULL),
	fDisabledIcon(NULL),
	fInitialized(false)
{
}


DeskbarView::DeskbarView(BMessage* archive) :
	BView(archive),
	fEnabledIcon(NULL),
	fDisabledIcon(NULL),
	fInitialized(false)
{
	// Draw() paints every pixel: nothing is erased before it.
	SetViewColor(B_TRANSPARENT_COLOR);
	Init();
}


DeskbarView::~DeskbarView()
{
	// The looper records the window frames in the settings store when it
	// quits, and a lookup it runs reads the store: the store is saved and
	// discarded only after the looper's thread has ended.
	if (fInitialized) {
		RuntimeInfo* info = RuntimeInfo::get_info();
		CDDBLooper* looper = dynamic_cast<CDDBLooper*>(info->Looper());
		thread_id looperThread = looper != NULL ? looper->Thread() : -1;
		// A lookup waiting on a server that hangs would hold the ending for
		// the whole time-out.
		if (looper != NULL)
			looper->CutShortLookup();
		delete info;
		// A looper thread that has already ended has nothing to wait for.
		if (looperThread >= 0 && looperThread != find_thread(NULL))
			(void)wait_for_thread(looperThread, NULL);

		Settings::Save();
		// A save that failed has no console left to say so.
		BString report = Settings::TakeReport();
		if (report.Length() > 0) {
			printf("%s\n", report.String());
			notify_settings_problem(report.String());
		}
	}

	delete fEnabledIcon;
	fEnabledIcon = NULL;
	delete fDisabledIcon;
	fDisabledIcon = NULL;
}


BArchivable*
DeskbarView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "DeskbarView"))
		return NULL;
	return new DeskbarView(archive);
}


status_t
DeskbarView::Archive(BMessage* into, bool deep) const
{
	status_t status = BView::Archive(into, deep);
	if (status != B_OK)
		return status;
	status = into->AddString("class", "DeskbarView");
	if (status != B_OK)
		return status;
	return into->AddString("add_on", kProgramSignature);
}


void
DeskbarView::Init()
{
	fInitialized = true;
	Settings::Initialize(kSettingsFolder, kSettingsFile);

	CDDBLooper* looper = new CDDBLooper;
	RuntimeInfo* info = RuntimeInfo::get_info();
	info->SetLooper(looper);

	_LoadIcons();

	BPopUpMenu* menu = new BPopUpMenu(kDeskbarItemName, true, true,
		B_ITEMS_IN_COLUMN);
	menu->SetFont(be_plain_font, B_FONT_ALL);
	menu->AddItem(
		new BMenuItem("About ...", new BMessage(B_ABOUT_REQUESTED), 0, 0));
	menu->AddSeparatorItem();
	menu->AddItem(
		new BMenuItem("Settings ...", new BMessage(kShowSettings), 0, 0));
	menu->AddItem(
		new BMenuItem("Console ...", new BMessage(kShowConsole), 0, 0));
	menu->AddSeparatorItem();
	menu->AddItem(new BMenuItem("Quit", new BMessage(kQuitTracklore), 0, 0));
	// The looper runs, so every item takes it as target.
	(void)menu->SetTargetForItems(info->Looper());
	menu->SetRadioMode(false);
	info->SetPopUp(menu);

	Settings* settings = Settings::get_settings();
	// The looper has just been made and takes the message.
	if (settings != NULL && settings->GetBool(kEnabledKey))
		(void)info->Looper()->PostMessage(kStartLookups);
}


void
DeskbarView::_LoadIcons()
{
	entry_ref ref;
	if (be_roster->FindApp(kProgramSignature, &ref) != B_OK) {
		printf("FindApp() failed!\n");
		return;
	}
	BFile file(&ref, B_READ_ONLY);
	if (file.InitCheck() != B_OK) {
		printf("file.InitCheck() failes!\n");
		return;
	}

	BResources resources(&file, false);
	BBitmap** icons[] = {&fEnabledIcon, &fDisabledIcon};
	const int32 ids[] = {kEnabledIconId, kDisabledIconId};
	for (int i = 0; i < 2; i++) {
		size_t size;
		const void* data = resources.LoadResource(kMiniIconType, ids[i], &size);
		if (data == NULL)
			continue;
		*icons[i] = new BBitmap(kIconBounds, B_CMAP8);
		(*icons[i])->SetBits(data, size, 0, B_CMAP8);
	}
}


void
DeskbarView::Draw(BRect update)
{
	SetHighColor(kBackground);
	FillRect(update, B_SOLID_HIGH);
	SetDrawingMode(B_OP_OVER);

	Settings* settings = Settings::get_settings();
	bool enabled = settings != NULL && settings->GetBool(kEnabledKey);
	BBitmap* icon = enabled ? fEnabledIcon : fDisabledIcon;
	if (icon != NULL)
		DrawBitmap(icon, BPoint(0, 0));
}


void
DeskbarView::MouseDown(BPoint where)
{
	RuntimeInfo* info = RuntimeInfo::get_info();
	Settings* settings = Settings::get_settings();

	uint32 buttons = 0;
	GetMouse(&where, &buttons, true);

	if (buttons == B_PRIMARY_MOUSE_BUTTON) {
		if (settings == NULL)
			return;
		settings->SetBool(kEnabledKey, !settings->GetBool(kEnabledKey));
		bool enabled = settings->GetBool(kEnabledKey);
		// A looper that has gone takes no message; the stored switch still
		// holds.
		if (info->Looper() != NULL)
			(void)info->Looper()->PostMessage(
				enabled ? kStartLookups : kStopLookups);
		Invalidate();
	} else if (buttons == B_SECONDARY_MOUSE_BUTTON) {
		ConvertToScreen(&where);
		where.y -= 1;
		if (info->PopUp() != NULL)
			info->PopUp()->Go(where, true, false, false);
	}
}


BView*
instantiate_deskbar_item()
{
	return new DeskbarView;
}
