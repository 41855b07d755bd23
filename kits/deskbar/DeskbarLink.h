#ifndef DESKBAR_LINK_H
#define DESKBAR_LINK_H

#include <string>

#include <Errors.h>
#include <SupportDefs.h>

class BMessage;

namespace BPrivate {

// The conversation between BDeskbar (and the `deskbar` commands) and the
// Deskbar host: one request and one reply per exchange, each a flattened
// message behind its length (4 bytes, little-endian). Every reply holds
// the int32 "status".
enum {
	kDeskbarHasItem = 'DBhi',	  // "name" or "id" -> bool "result"
	kDeskbarCountItems = 'DBct',  // -> int32 "count"
	kDeskbarGetItemInfo = 'DBgi', // "id" -> "name", or "name" -> "id"
	kDeskbarAddItem = 'DBad',	  // "path" of an add-on -> "id"
	kDeskbarAddView = 'DBav',	  // "archive" of a view -> "id"
	kDeskbarRemoveItem = 'DBrm',  // "name" or "id"
	kDeskbarList = 'DSls',		  // -> "item" and "window" lines
	kDeskbarDump = 'DSdm',		  // "target" -> string "text"
	kDeskbarClick = 'DScl',		  // "target" or "x", "y"; "button"
	kDeskbarType = 'DSty',		  // "text" [, "target"]
	kDeskbarChooseMenu = 'DSmn',  // "label"
	kDeskbarSavePNG = 'DSpn',	  // "target" -> data "png"
	kDeskbarQuit = 'DSqt'		  // the host ends
};

// A request larger than this is refused; replies (pictures) may be larger.
const size_t kMaxRequestSize = 1024 * 1024;
const size_t kMaxReplySize = 64 * 1024 * 1024;
// A request must arrive whole within this time once it has begun.
const bigtime_t kRequestTimeout = 5000000;
// How long a starting host waits for one that came first to listen, and a
// client for a host it started.
const bigtime_t kStartTimeout = 10000000;
// What deskbar_request() answers when no host runs and none was to be
// started.
const status_t kDeskbarNoHost = B_NO_INIT;

// The host's folder in the user's runtime folder (0700), its socket and
// the lock that makes one host per session.
[[nodiscard]] status_t deskbar_folder(std::string* folder);
// Why deskbar_folder() fails, naming the folder (and its owner when that
// is another user).
std::string deskbar_folder_problem();
std::string deskbar_socket_path(const std::string& folder);
std::string deskbar_lock_path(const std::string& folder);

[[nodiscard]] status_t
send_deskbar_message(int socket, const BMessage& message);
// B_BAD_DATA for a message larger than `limit` or one that does not
// unflatten; B_TIMED_OUT for one whose first byte does not come within
// `firstByteTimeout` (B_INFINITE_TIMEOUT: for ever), or that does not
// arrive whole within `timeout` of its first byte.
[[nodiscard]] status_t receive_deskbar_message(int socket, BMessage* message,
	size_t limit, bigtime_t firstByteTimeout, bigtime_t timeout);

// One exchange with the running host. With `start`, a host is started
// when none answers, and the call waits until it listens; the request
// then carries the bool "started", so that the host can tell what it
// brought back itself from what the client asks anew. Without `start`,
// kDeskbarNoHost when none answers.
[[nodiscard]] status_t
deskbar_request(const BMessage& request, BMessage* reply, bool start);

} // namespace BPrivate

#endif
