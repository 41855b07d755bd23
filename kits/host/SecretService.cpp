/*
 * Keeps, finds and deletes secrets in the user's keyring through blocking D-Bus calls. The public
 * methods go through Impl::Call(), which renews a closed connection and turns GLib errors into
 * status codes. Finding and forgetting begin with Search(), which also unlocks the matches;
 * keeping asks for the default collection instead. A secret travels within a session opened just
 * before and closed right after. No prompt is ever shown: a step that needs one ends in
 * B_NOT_ALLOWED.
 */
#include "host/SecretService.h"

#include <string.h>

#include <gio/gio.h>

#include <Errors.h>

#include "host/SessionBus.h"

// The Secret Service API (freedesktop.org, version 0.2) over GDBus. Secrets
// travel in a "plain" session: the bus is the user's own, reachable only by
// the user, as the keyring itself is.

namespace BPrivate {

namespace {

const char* kService = "org.freedesktop.secrets";
const char* kServicePath = "/org/freedesktop/secrets";
const char* kServiceInterface = "org.freedesktop.Secret.Service";
const char* kCollectionInterface = "org.freedesktop.Secret.Collection";
const char* kItemInterface = "org.freedesktop.Secret.Item";
const char* kSessionInterface = "org.freedesktop.Secret.Session";
const char* kNoObject = "/";
const char* kBusPath = "/org/freedesktop/DBus";
const char* kBusInterface = "org.freedesktop.DBus";

// Milliseconds, for a single call. Keep() makes up to four calls, so it can wait about four times
// as long.
const int kCallTimeout = 5000;


// Takes the error over and frees it, so callers must not touch it afterwards.
status_t
status_from_gerror(GError* error)
{
	if (error == NULL)
		return B_ERROR;
	status_t status = B_ERROR;
	if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
		status = B_TIMED_OUT;
	else if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
		|| g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)
		|| g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)
		|| g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED)) {
		status = B_NAME_NOT_FOUND;
	} else if (g_dbus_error_is_remote_error(error)) {
		// GLib has no codes of its own for the Secret Service's errors, so they are told apart by
		// name. The name is a copy and must be freed.
		gchar* name = g_dbus_error_get_remote_error(error);
		if (strcmp(name, "org.freedesktop.Secret.Error.IsLocked") == 0)
			status = B_NOT_ALLOWED;
		else if (strcmp(name, "org.freedesktop.Secret.Error.NoSuchObject") == 0)
			status = B_ENTRY_NOT_FOUND;
		g_free(name);
	}
	g_error_free(error);
	return status;
}


// True unless a prompt to the user would be needed to go on.
bool
no_prompt(GVariant* reply, gsize index)
{
	// "&o" lends a pointer into the reply, valid only while the reply lives. The service answers
	// "/" where no prompt is needed.
	const gchar* prompt = NULL;
	g_variant_get_child(reply, index, "&o", &prompt);
	return strcmp(prompt, kNoObject) == 0;
}


// The result is a floating reference, which the "@" format or the builder it is passed to takes
// over; callers do not unref it. The explicit type keeps an empty map valid.
GVariant*
attributes_variant(const SecretService::Attributes& attributes)
{
	GVariantBuilder builder;
	g_variant_builder_init(&builder, G_VARIANT_TYPE("a{ss}"));
	for (const auto& attribute : attributes) {
		g_variant_builder_add(&builder, "{ss}", attribute.first.c_str(),
			attribute.second.c_str());
	}
	return g_variant_builder_end(&builder);
}

} // namespace


// Holds the one connection, made by the first call that needs it. Variants handed out by its
// methods belong to the caller.
struct SecretService::Impl {
	GDBusConnection* connection = NULL;

	status_t Connect();
	status_t Call(const char* object, const char* interface, const char* method,
		GVariant* arguments, const char* replyType, GVariant** reply);
	status_t Search(const Attributes& attributes, GVariant** items);
	status_t OpenSession(std::string* session);
	void CloseSession(const std::string& session);
};


status_t
SecretService::Impl::Connect()
{
	if (connection != NULL && !g_dbus_connection_is_closed(connection))
		return B_OK;
	// The bus went away; a new one may have come since.
	close_blocking_session_bus(connection);
	connection = NULL;
	GError* error = NULL;
	connection = open_blocking_session_bus(&error);
	if (connection == NULL)
		return error != NULL ? status_from_gerror(error) : B_NAME_NOT_FOUND;
	return B_OK;
}


status_t
SecretService::Impl::Call(const char* object, const char* interface,
	const char* method, GVariant* arguments, const char* replyType,
	GVariant** reply)
{
	status_t status = Connect();
	if (status != B_OK) {
		// A call that is made consumes floating arguments. Sinking and releasing them here does
		// the same for one that is not, so callers never free them.
		if (arguments != NULL)
			g_variant_unref(g_variant_ref_sink(arguments));
		return status;
	}
	// Questions about names go to the bus itself, all others to the keyring service.
	const char* destination = strcmp(interface, kBusInterface) == 0
		? kBusInterface
		: kService;
	GError* error = NULL;
	// GDBus checks the reply against `replyType` and reports a mismatch as an error, so callers
	// can unpack it without testing its shape.
	GVariant* result = g_dbus_connection_call_sync(connection, destination,
		object, interface, method, arguments,
		replyType != NULL ? G_VARIANT_TYPE(replyType) : NULL,
		G_DBUS_CALL_FLAGS_NONE, kCallTimeout, NULL, &error);
	if (result == NULL)
		return status_from_gerror(error);
	if (reply != NULL)
		*reply = result;
	else
		g_variant_unref(result);
	return B_OK;
}


// The items kept under the attributes as an array of object paths, each
// unlocked unless only a prompt could do it.
status_t
SecretService::Impl::Search(const Attributes& attributes, GVariant** items)
{
	GVariant* reply = NULL;
	status_t status = Call(kServicePath, kServiceInterface, "SearchItems",
		g_variant_new("(@a{ss})", attributes_variant(attributes)), "(aoao)",
		&reply);
	if (status != B_OK)
		return status;
	// SearchItems answers two lists, unlocked and locked items. The children hold references of
	// their own, so the reply can go first.
	GVariant* open = g_variant_get_child_value(reply, 0);
	GVariant* locked = g_variant_get_child_value(reply, 1);
	g_variant_unref(reply);
	if (g_variant_n_children(locked) == 0) {
		g_variant_unref(locked);
		*items = open;
		return B_OK;
	}

	status = Call(kServicePath, kServiceInterface, "Unlock",
		g_variant_new("(@ao)", locked), "(aoo)", &reply);
	// "locked" is not floating, so the call took a reference of its own and this one must still be
	// released.
	g_variant_unref(locked);
	// One item that needs a prompt fails the whole search, even when others were open already.
	if (status == B_OK && !no_prompt(reply, 1)) {
		g_variant_unref(reply);
		status = B_NOT_ALLOWED;
	}
	if (status != B_OK) {
		g_variant_unref(open);
		return status;
	}
	GVariant* unlocked = g_variant_get_child_value(reply, 0);
	g_variant_unref(reply);

	// Both lists are joined, open items first: two open and one unlocked give three paths. The
	// built array is floating, and sinking it makes it an owned reference like the one returned
	// when nothing was locked.
	GVariantBuilder builder;
	g_variant_builder_init(&builder, G_VARIANT_TYPE("ao"));
	GVariant* lists[] = {open, unlocked};
	for (GVariant* list : lists) {
		GVariantIter iterator;
		g_variant_iter_init(&iterator, list);
		const gchar* path = NULL;
		while (g_variant_iter_next(&iterator, "&o", &path))
			g_variant_builder_add(&builder, "o", path);
		g_variant_unref(list);
	}
	*items = g_variant_ref_sink(g_variant_builder_end(&builder));
	return B_OK;
}


status_t
SecretService::Impl::OpenSession(std::string* session)
{
	GVariant* reply = NULL;
	status_t status = Call(kServicePath, kServiceInterface, "OpenSession",
		g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)",
		&reply);
	if (status != B_OK)
		return status;
	const gchar* path = NULL;
	// Child 0 is the output of the key negotiation, which a plain session does not use; child 1 is
	// the path of the session.
	g_variant_get_child(reply, 1, "&o", &path);
	*session = path;
	g_variant_unref(reply);
	return B_OK;
}


void
SecretService::Impl::CloseSession(const std::string& session)
{
	// A session left open ends with the connection; nothing is lost.
	Call(session.c_str(), kSessionInterface, "Close", NULL, NULL, NULL);
}


SecretService::SecretService() :
	fImpl(new Impl)
{
}


SecretService::~SecretService()
{
	close_blocking_session_bus(fImpl->connection);
	delete fImpl;
}


bool
SecretService::Available()
{
	GVariant* reply = NULL;
	// A service that runs now is enough; otherwise one that the bus could start on demand counts
	// too. Neither question starts it.
	if (fImpl->Call(kBusPath, kBusInterface, "NameHasOwner",
			g_variant_new("(s)", kService), "(b)", &reply)
		!= B_OK) {
		return false;
	}
	gboolean owned = FALSE;
	g_variant_get(reply, "(b)", &owned);
	g_variant_unref(reply);
	if (owned)
		return true;

	if (fImpl->Call(kBusPath, kBusInterface, "ListActivatableNames", NULL,
			"(as)", &reply)
		!= B_OK) {
		return false;
	}
	bool activatable = false;
	GVariantIter* names = NULL;
	const gchar* name = NULL;
	// The iterator is allocated here and holds its own reference, so it is freed apart from the
	// reply.
	g_variant_get(reply, "(as)", &names);
	while (!activatable && g_variant_iter_next(names, "&s", &name))
		activatable = strcmp(name, kService) == 0;
	g_variant_iter_free(names);
	g_variant_unref(reply);
	return activatable;
}


status_t
SecretService::Keep(const Attributes& attributes, const char* label,
	const std::string& secret)
{
	GVariant* reply = NULL;
	status_t status = fImpl->Call(kServicePath, kServiceInterface, "ReadAlias",
		g_variant_new("(s)", "default"), "(o)", &reply);
	if (status != B_OK)
		return status;
	const gchar* path = NULL;
	g_variant_get(reply, "(&o)", &path);
	// Copied, because `path` points into the reply released next.
	std::string collection = path;
	g_variant_unref(reply);
	if (collection == kNoObject)
		return B_ENTRY_NOT_FOUND;

	std::string session;
	// Once the session is open, nothing returns before CloseSession().
	status = fImpl->OpenSession(&session);
	if (status != B_OK)
		return status;

	GVariantBuilder properties;
	g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
	g_variant_builder_add(&properties, "{sv}",
		"org.freedesktop.Secret.Item.Label",
		g_variant_new_string(label != NULL ? label : ""));
	g_variant_builder_add(&properties, "{sv}",
		"org.freedesktop.Secret.Item.Attributes",
		attributes_variant(attributes));
	// The length is passed along, so zero bytes within the secret survive.
	GVariant* value = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE,
		secret.data(), secret.size(), 1);
	GVariant* parameters = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0,
		1);
	GVariant* secretValue = g_variant_new("(o@ay@ays)", session.c_str(),
		parameters, value, "text/plain; charset=utf8");

	// TRUE asks the service to replace an item with the same attributes instead of adding a
	// second.
	status = fImpl->Call(collection.c_str(), kCollectionInterface, "CreateItem",
		g_variant_new("(@a{sv}@(oayays)b)", g_variant_builder_end(&properties),
			secretValue, TRUE),
		"(oo)", &reply);
	if (status == B_OK) {
		// Child 1 is the prompt. If there is one, the item is not stored until the user has
		// answered it.
		if (!no_prompt(reply, 1))
			status = B_NOT_ALLOWED;
		g_variant_unref(reply);
	}
	fImpl->CloseSession(session);
	return status;
}


status_t
SecretService::Find(const Attributes& attributes, std::string* secret)
{
	if (secret == NULL)
		return B_BAD_VALUE;
	GVariant* items = NULL;
	status_t status = fImpl->Search(attributes, &items);
	if (status != B_OK)
		return status;
	if (g_variant_n_children(items) == 0) {
		g_variant_unref(items);
		return B_ENTRY_NOT_FOUND;
	}
	const gchar* path = NULL;
	// Of several matches the first counts; Search() puts those that were already open in front.
	g_variant_get_child(items, 0, "&o", &path);
	std::string item = path;
	g_variant_unref(items);

	std::string session;
	status = fImpl->OpenSession(&session);
	if (status != B_OK)
		return status;
	GVariant* reply = NULL;
	status = fImpl->Call(item.c_str(), kItemInterface, "GetSecret",
		g_variant_new("(o)", session.c_str()), "((oayays))", &reply);
	if (status == B_OK) {
		GVariant* secretValue = g_variant_get_child_value(reply, 0);
		// The secret is made of session, parameters, value and content type; child 2 is the value.
		GVariant* value = g_variant_get_child_value(secretValue, 2);
		gsize length = 0;
		const char* bytes = (const char*)g_variant_get_fixed_array(value,
			&length, 1);
		// Copied before the variants that own the bytes are released. On failure the caller's
		// string stays as it was.
		secret->assign(bytes, length);
		g_variant_unref(value);
		g_variant_unref(secretValue);
		g_variant_unref(reply);
	}
	fImpl->CloseSession(session);
	return status;
}


status_t
SecretService::Forget(const Attributes& attributes)
{
	GVariant* items = NULL;
	status_t status = fImpl->Search(attributes, &items);
	if (status != B_OK)
		return status;
	GVariantIter iterator;
	g_variant_iter_init(&iterator, items);
	const gchar* path = NULL;
	// Stops at the first failure, with the items before it already deleted. No match at all is
	// B_OK. `path` points into `items`, which must therefore outlive the loop.
	while (status == B_OK && g_variant_iter_next(&iterator, "&o", &path)) {
		GVariant* reply = NULL;
		status = fImpl->Call(path, kItemInterface, "Delete", NULL, "(o)",
			&reply);
		if (status == B_OK) {
			if (!no_prompt(reply, 0))
				status = B_NOT_ALLOWED;
			g_variant_unref(reply);
		}
	}
	g_variant_unref(items);
	return status;
}

} // namespace BPrivate
