/*
 * Maps tokens to handlers and the loopers they are in, under one mutex. A handler registers when
 * constructed, reports each change of looper, and unregisters when destroyed, so a stale token
 * finds nothing.
 */
#include "app/HandlerTokens.h"

#include <map>
#include <mutex>

namespace {

struct Entry {
	BHandler* handler;
	BLooper* looper;
};

// Never destroyed: loopers still running while the process exits (an alert
// closing on its own) go on using it.
struct Registry {
	std::mutex lock;
	std::map<int32, Entry> handlers;
	int32 nextToken = 1;
};

Registry&
registry()
{
	// Created on first use, so handlers built during static initialization find it ready.
	static Registry* sRegistry = new Registry;
	return *sRegistry;
}

} // namespace


namespace BPrivate {

int32
register_handler(BHandler* handler)
{
	std::lock_guard<std::mutex> guard(registry().lock);
	int32 token = registry().nextToken++;
	if (registry().nextToken <= 0)
		registry().nextToken = 1;
	registry().handlers[token] = Entry{handler, nullptr};
	return token;
}


void
unregister_handler(int32 token)
{
	std::lock_guard<std::mutex> guard(registry().lock);
	registry().handlers.erase(token);
}


void
set_handler_looper(int32 token, BLooper* looper)
{
	std::lock_guard<std::mutex> guard(registry().lock);
	auto found = registry().handlers.find(token);
	if (found != registry().handlers.end())
		found->second.looper = looper;
}


BHandler*
handler_for_token(int32 token, const BLooper* looper)
{
	std::lock_guard<std::mutex> guard(registry().lock);
	auto found = registry().handlers.find(token);
	// A handler in no looper is stored with a null one, so without the last test a null looper
	// would match it.
	if (found == registry().handlers.end() || found->second.looper != looper
		|| looper == nullptr)
		return nullptr;
	return found->second.handler;
}

} // namespace BPrivate
