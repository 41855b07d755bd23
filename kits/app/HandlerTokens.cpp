#include "app/HandlerTokens.h"

#include <map>
#include <mutex>

namespace {

struct Entry {
	BHandler*	handler;
	BLooper*	looper;
};

std::mutex sLock;
std::map<int32, Entry> sHandlers;
int32 sNextToken = 1;

}	// namespace


namespace BPrivate {

int32
register_handler(BHandler* handler)
{
	std::lock_guard<std::mutex> guard(sLock);
	int32 token = sNextToken++;
	if (sNextToken <= 0)
		sNextToken = 1;
	sHandlers[token] = Entry{handler, nullptr};
	return token;
}


void
unregister_handler(int32 token)
{
	std::lock_guard<std::mutex> guard(sLock);
	sHandlers.erase(token);
}


void
set_handler_looper(int32 token, BLooper* looper)
{
	std::lock_guard<std::mutex> guard(sLock);
	auto found = sHandlers.find(token);
	if (found != sHandlers.end())
		found->second.looper = looper;
}


BHandler*
handler_for_token(int32 token, const BLooper* looper)
{
	std::lock_guard<std::mutex> guard(sLock);
	auto found = sHandlers.find(token);
	if (found == sHandlers.end() || found->second.looper != looper
		|| looper == nullptr)
		return nullptr;
	return found->second.handler;
}

}	// namespace BPrivate
