#ifndef DESKBAR_VIEW_H
#define DESKBAR_VIEW_H

#include <View.h>

class BBitmap;

// The Deskbar item: a 16 by 16 icon that shows whether lookups are on and
// turns them on or off with a primary click, with the program's menu on a
// secondary click. The view rebuilt from its archive in the Deskbar's
// process starts the whole program (Init) and its destruction ends it.
class DeskbarView : public BView {
public:
	// A view that is only archived: no settings, looper, icons or menu.
	DeskbarView();
	// The working view; runs Init().
	DeskbarView(BMessage* archive);
	virtual ~DeskbarView();

	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* into, bool deep = true) const;

	virtual void Draw(BRect update);
	virtual void MouseDown(BPoint where);

	void Init();

private:
	void _LoadIcons();

	BBitmap* fEnabledIcon;
	BBitmap* fDisabledIcon;
	// Only a view that started the program ends it: the view that
	// is only archived leaves a running one alone.
	bool fInitialized;
};

extern "C" BView* instantiate_deskbar_item();

#endif
