/*
 * Turns each Deskbar call into one BMessage, sends it to the host process over a new socket
 * connection and waits for the answer. The host's own "status" field becomes the call's result, so
 * connection errors and host errors arrive through the same value. Only the two AddItem calls may
 * start a host; queries and removals just fail when none is listening.
 */
#include <Deskbar.h>

#include <stdlib.h>
#include <string.h>

#include <Entry.h>
#include <Message.h>
#include <Path.h>
#include <View.h>

#include "deskbar/DeskbarLink.h"

using namespace BPrivate;

namespace {

status_t
ask(uint32 what, BMessage* reply, bool start = false)
{
	BMessage request(what);
	return deskbar_request(request, reply, start);
}

} // namespace


BDeskbar::BDeskbar()
{
}


BDeskbar::~BDeskbar()
{
}


bool
BDeskbar::IsRunning() const
{
	BMessage reply;
	// Any answered request proves a live host, so the count itself is ignored. A host still
	// restoring its items answers late, and the call waits up to 30 seconds for it.
	return ask(kDeskbarCountItems, &reply) == B_OK;
}


bool
BDeskbar::HasItem(int32 id) const
{
	BMessage request(kDeskbarHasItem);
	// A fresh request takes any field.
	(void)request.AddInt32("id", id);
	BMessage reply;
	return deskbar_request(request, &reply, false) == B_OK
		&& reply.FindBool("result");
}


bool
BDeskbar::HasItem(const char* name) const
{
	if (name == NULL)
		return false;
	BMessage request(kDeskbarHasItem);
	// A fresh request takes any field.
	(void)request.AddString("name", name);
	BMessage reply;
	return deskbar_request(request, &reply, false) == B_OK
		&& reply.FindBool("result");
}


uint32
BDeskbar::CountItems() const
{
	BMessage reply;
	// Zero therefore means either no items or no reachable host.
	if (ask(kDeskbarCountItems, &reply) != B_OK)
		return 0;
	return (uint32)reply.FindInt32("count");
}


status_t
BDeskbar::GetItemInfo(int32 id, const char** _name) const
{
	if (_name == NULL)
		return B_BAD_VALUE;
	BMessage request(kDeskbarGetItemInfo);
	// A fresh request takes any field.
	(void)request.AddInt32("id", id);
	BMessage reply;
	status_t status = deskbar_request(request, &reply, false);
	const char* name;
	// The found name lives in the reply, which ends with this call, so the caller gets a copy to
	// release with free().
	if (status == B_OK && reply.FindString("name", &name) == B_OK) {
		*_name = strdup(name);
		return *_name != NULL ? B_OK : B_NO_MEMORY;
	}
	return status == B_OK ? B_BAD_DATA : status;
}


status_t
BDeskbar::GetItemInfo(const char* name, int32* _id) const
{
	if (name == NULL || _id == NULL)
		return B_BAD_VALUE;
	BMessage request(kDeskbarGetItemInfo);
	// A fresh request takes any field.
	(void)request.AddString("name", name);
	BMessage reply;
	status_t status = deskbar_request(request, &reply, false);
	// The host picks the field by the request: asked by name it answers "id", asked by id it
	// answers "name".
	if (status == B_OK && reply.FindInt32("id", _id) != B_OK)
		return B_BAD_DATA;
	return status;
}


status_t
BDeskbar::AddItem(entry_ref* addOn, int32* _id)
{
	if (addOn == NULL)
		return B_BAD_VALUE;
	// Refs mean nothing to another process: the host gets the path.
	BPath path;
	status_t status = path.SetTo(addOn);
	if (status != B_OK)
		return status;
	BMessage request(kDeskbarAddItem);
	// A fresh request takes any field.
	(void)request.AddString("path", path.Path());
	BMessage reply;
	status = deskbar_request(request, &reply, true);
	// On failure the host's reply carries -1 as id, so the caller's variable is left alone.
	if (status == B_OK && _id != NULL)
		*_id = reply.FindInt32("id");
	return status;
}


status_t
BDeskbar::AddItem(BView* archivableView, int32* _id)
{
	if (archivableView == NULL)
		return B_BAD_VALUE;
	BMessage archive;
	// The deep archive takes the child views along; the host builds its own view from it, and the
	// caller's stays untouched.
	status_t status = archivableView->Archive(&archive, true);
	if (status != B_OK)
		return status;
	BMessage request(kDeskbarAddView);
	// A fresh request takes any field.
	(void)request.AddMessage("archive", &archive);
	BMessage reply;
	status = deskbar_request(request, &reply, true);
	if (status == B_OK && _id != NULL)
		*_id = reply.FindInt32("id");
	return status;
}


status_t
BDeskbar::RemoveItem(int32 id)
{
	BMessage request(kDeskbarRemoveItem);
	// A fresh request takes any field.
	(void)request.AddInt32("id", id);
	BMessage reply;
	// B_OK means the item has left the host's list; its view is destroyed afterwards on another
	// thread.
	return deskbar_request(request, &reply, false);
}


status_t
BDeskbar::RemoveItem(const char* name)
{
	if (name == NULL)
		return B_BAD_VALUE;
	BMessage request(kDeskbarRemoveItem);
	// A fresh request takes any field.
	(void)request.AddString("name", name);
	BMessage reply;
	return deskbar_request(request, &reply, false);
}
