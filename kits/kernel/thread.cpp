#include <OS.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <stdio.h>
#include <string>

#include "host/Threads.h"

namespace {

struct ThreadRecord {
	thread_id id = -1;
	std::string name;
	int32 priority = B_NORMAL_PRIORITY;
	thread_func function = nullptr;
	void* data = nullptr;
	bool resumed = false;
	bool finished = false;
	status_t exitValue = B_OK;
	std::mutex lock;
	std::condition_variable changed;
};

struct ExitRequest {
	status_t value;
};

// Never destroyed: threads still running while the process exits go on
// using it.
struct Registry {
	std::mutex lock;
	std::map<thread_id, std::shared_ptr<ThreadRecord>> threads;
	// Threads that ended and were not waited for yet keep their exit value,
	// for a bounded number of them, so that a late wait_for_thread() still
	// gets it.
	std::deque<std::shared_ptr<ThreadRecord>> ended;
	thread_id nextId = 1;
};

Registry&
registry()
{
	static Registry* sRegistry = new Registry;
	return *sRegistry;
}

const size_t kMaxEnded = 512;

thread_local thread_id tCurrentId = -1;

thread_id
allocate_id()
{
	// Called with registry().lock held.
	thread_id id = registry().nextId++;
	if (registry().nextId <= 0)
		registry().nextId = 1;
	return id;
}

void
finish(const std::shared_ptr<ThreadRecord>& record, status_t value)
{
	// The thread moves to the ended ones before a waiter can see it
	// finished, so that the waiter's forgetting it is final.
	std::lock_guard<std::mutex> registryGuard(registry().lock);
	registry().threads.erase(record->id);
	registry().ended.push_back(record);
	if (registry().ended.size() > kMaxEnded)
		registry().ended.pop_front();
	std::lock_guard<std::mutex> guard(record->lock);
	record->exitValue = value;
	record->finished = true;
	record->changed.notify_all();
}

void
thread_entry(void* argument)
{
	std::shared_ptr<ThreadRecord> record(
		*static_cast<std::shared_ptr<ThreadRecord>*>(argument));
	delete static_cast<std::shared_ptr<ThreadRecord>*>(argument);

	tCurrentId = record->id;
	host_thread_set_name(record->name.c_str());
	{
		std::unique_lock<std::mutex> guard(record->lock);
		record->changed.wait(guard, [&] { return record->resumed; });
	}

	status_t value;
	try {
		value = record->function(record->data);
	} catch (const ExitRequest& request) {
		value = request.value;
	}
	finish(record, value);
}

std::shared_ptr<ThreadRecord>
lookup(thread_id thread)
{
	std::lock_guard<std::mutex> guard(registry().lock);
	auto found = registry().threads.find(thread);
	return found == registry().threads.end() ? nullptr : found->second;
}


// A running thread, or one that ended and has not been waited for.
std::shared_ptr<ThreadRecord>
lookup_for_wait(thread_id thread)
{
	std::lock_guard<std::mutex> guard(registry().lock);
	auto found = registry().threads.find(thread);
	if (found != registry().threads.end())
		return found->second;
	for (auto ended = registry().ended.begin(); ended != registry().ended.end();
		 ++ended) {
		if ((*ended)->id == thread)
			return *ended;
	}
	return nullptr;
}


void
forget_ended(const std::shared_ptr<ThreadRecord>& record)
{
	std::lock_guard<std::mutex> guard(registry().lock);
	for (auto ended = registry().ended.begin(); ended != registry().ended.end();
		 ++ended) {
		if (*ended == record) {
			registry().ended.erase(ended);
			break;
		}
	}
}

} // namespace


thread_id
spawn_thread(thread_func function, const char* name, int32 priority, void* data)
{
	if (function == nullptr)
		return B_BAD_VALUE;

	auto record = std::make_shared<ThreadRecord>();
	record->name = name != nullptr ? name : "";
	if (record->name.size() >= B_OS_NAME_LENGTH)
		record->name.resize(B_OS_NAME_LENGTH - 1);
	record->priority = priority;
	record->function = function;
	record->data = data;
	{
		std::lock_guard<std::mutex> guard(registry().lock);
		record->id = allocate_id();
		registry().threads[record->id] = record;
	}

	auto* argument = new std::shared_ptr<ThreadRecord>(record);
	status_t status = host_thread_start(thread_entry, argument);
	if (status != B_OK) {
		delete argument;
		std::lock_guard<std::mutex> guard(registry().lock);
		registry().threads.erase(record->id);
		return status;
	}
	return record->id;
}


status_t
resume_thread(thread_id thread)
{
	std::shared_ptr<ThreadRecord> record = lookup(thread);
	if (record == nullptr)
		return B_BAD_THREAD_ID;
	std::lock_guard<std::mutex> guard(record->lock);
	if (record->resumed)
		return B_BAD_THREAD_STATE;
	record->resumed = true;
	record->changed.notify_all();
	return B_OK;
}


status_t
wait_for_thread(thread_id thread, status_t* exitValue)
{
	std::shared_ptr<ThreadRecord> record = lookup_for_wait(thread);
	if (record == nullptr || thread == tCurrentId)
		return B_BAD_THREAD_ID;

	{
		std::unique_lock<std::mutex> guard(record->lock);
		// Waiting for a thread that was never resumed lets it run.
		if (!record->resumed) {
			record->resumed = true;
			record->changed.notify_all();
		}
		record->changed.wait(guard, [&] { return record->finished; });
		if (exitValue != nullptr)
			*exitValue = record->exitValue;
	}
	// The exit value is handed out once; the thread is then gone.
	forget_ended(record);
	return B_OK;
}


thread_id
find_thread(const char* name)
{
	if (name == nullptr) {
		if (tCurrentId < 0) {
			// A thread the kits did not start (the main thread, a host
			// library's thread) gets an id on first use.
			std::lock_guard<std::mutex> guard(registry().lock);
			tCurrentId = allocate_id();
		}
		return tCurrentId;
	}

	std::lock_guard<std::mutex> guard(registry().lock);
	for (const auto& entry : registry().threads) {
		if (entry.second->name == name)
			return entry.first;
	}
	return B_NAME_NOT_FOUND;
}


status_t
rename_thread(thread_id thread, const char* newName)
{
	if (newName == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<ThreadRecord> record = lookup(thread);
	if (record == nullptr)
		return B_BAD_THREAD_ID;
	std::lock_guard<std::mutex> guard(registry().lock);
	record->name = newName;
	if (record->name.size() >= B_OS_NAME_LENGTH)
		record->name.resize(B_OS_NAME_LENGTH - 1);
	return B_OK;
}


status_t
get_thread_info(thread_id thread, thread_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<ThreadRecord> record = lookup(thread);
	if (record == nullptr)
		return B_BAD_THREAD_ID;
	std::lock_guard<std::mutex> guard(registry().lock);
	info->thread = record->id;
	info->team = current_team();
	snprintf(info->name, sizeof(info->name), "%s", record->name.c_str());
	{
		std::lock_guard<std::mutex> recordGuard(record->lock);
		info->state = record->resumed ? B_THREAD_RUNNING : B_THREAD_SUSPENDED;
	}
	info->priority = record->priority;
	return B_OK;
}


void
exit_thread(status_t status)
{
	// Unwinds the thread's stack back to its entry, which records the value.
	throw ExitRequest{status};
}
