#include <Volume.h>

#include <string.h>

#include <mutex>
#include <map>
#include <string>
#include <utility>

#include <Directory.h>

#include "host/Attributes.h"
#include "host/EntryResolver.h"
#include "host/FileSystem.h"
#include "host/VolumeTable.h"

namespace {

// Whether a volume takes attributes does not change while it is mounted:
// ask its file system once per volume (by device and root node).
// Never destroyed, for threads still running while the process exits.
std::mutex sAttrLock;
std::map<std::pair<dev_t, ino_t>, bool>&
	sKnowsAttr = *new std::map<std::pair<dev_t, ino_t>, bool>;


bool
knows_attr(const host_volume& volume)
{
	std::pair<dev_t, ino_t> key(volume.device, volume.rootNode);
	{
		std::lock_guard<std::mutex> lock(sAttrLock);
		auto found = sKnowsAttr.find(key);
		if (found != sKnowsAttr.end())
			return found->second;
	}
	bool known = host_attr_supported(volume.root.c_str());
	std::lock_guard<std::mutex> lock(sAttrLock);
	sKnowsAttr[key] = known;
	return known;
}


// The size of the volume's file system, or what is free of it; B_BAD_VALUE
// when it cannot be told.
off_t
volume_space(const BVolume& of, bool freeOnly)
{
	host_volume volume;
	off_t capacity;
	off_t freeBytes;
	if (of.InitCheck() != B_OK
		|| host_volume_find_checked(of.Device(), &volume) != B_OK
		|| host_file_system_space(volume.root.c_str(), &capacity, &freeBytes,
			   NULL)
			!= B_OK) {
		return B_BAD_VALUE;
	}
	return freeOnly ? freeBytes : capacity;
}

} // namespace


BVolume::BVolume() :
	fDevice(-1),
	fCStatus(B_NO_INIT)
{
}


BVolume::BVolume(dev_t device) :
	fDevice(-1),
	fCStatus(B_NO_INIT)
{
	// InitCheck() keeps the outcome.
	(void)SetTo(device);
}


BVolume::BVolume(const BVolume& volume) :
	fDevice(volume.fDevice),
	fCStatus(volume.fCStatus)
{
}


BVolume::~BVolume()
{
}


status_t
BVolume::InitCheck() const
{
	return fCStatus;
}


status_t
BVolume::SetTo(dev_t device)
{
	Unset();
	host_volume volume;
	status_t status = host_volume_find(device, &volume);
	if (status != B_OK)
		return fCStatus = status == B_ENTRY_NOT_FOUND ? B_BAD_VALUE : status;
	fDevice = device;
	return fCStatus = B_OK;
}


void
BVolume::Unset()
{
	fDevice = -1;
	fCStatus = B_NO_INIT;
}


dev_t
BVolume::Device() const
{
	return fDevice;
}


status_t
BVolume::GetRootDirectory(BDirectory* directory) const
{
	if (directory == NULL)
		return B_BAD_VALUE;
	directory->Unset();
	if (fCStatus != B_OK)
		return B_NO_INIT;
	host_volume volume;
	status_t status = host_volume_find_checked(fDevice, &volume);
	if (status != B_OK)
		return status;
	return directory->SetTo(volume.root.c_str());
}


off_t
BVolume::Capacity() const
{
	return volume_space(*this, false);
}


off_t
BVolume::FreeBytes() const
{
	return volume_space(*this, true);
}


status_t
BVolume::GetName(char* name) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	name[0] = '\0';
	if (fCStatus != B_OK)
		return B_NO_INIT;
	host_volume volume;
	status_t status = host_volume_find(fDevice, &volume);
	if (status != B_OK)
		return status;
	strncpy(name, volume.name.c_str(), B_FILE_NAME_LENGTH - 1);
	name[B_FILE_NAME_LENGTH - 1] = '\0';
	return B_OK;
}


status_t
BVolume::SetName(const char* name)
{
	if (fCStatus != B_OK)
		return B_NO_INIT;
	if (name == NULL || name[0] == '\0' || strchr(name, '/') != NULL
		|| strcmp(name, ".") == 0 || strcmp(name, "..") == 0) {
		return B_BAD_VALUE;
	}
	if (strlen(name) >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;

	host_volume volume;
	status_t status = host_volume_find_checked(fDevice, &volume);
	if (status != B_OK)
		return status;
	if (volume.boot)
		return B_NOT_ALLOWED;
	// Relabelling a volume with the name it has is no failure.
	if (volume.name == name)
		return B_OK;

	std::string target = volume.root.substr(0, volume.root.rfind('/') + 1)
		+ name;
	status = host_rename(volume.root.c_str(), target.c_str(), false);
	if (status != B_OK)
		return status;
	host_volumes_changed();
	host_entry_moved(volume.root.c_str(), target.c_str());
	return B_OK;
}


bool
BVolume::IsRemovable() const
{
	host_volume volume;
	return fCStatus == B_OK && host_volume_find(fDevice, &volume) == B_OK
		&& !volume.boot;
}


bool
BVolume::IsReadOnly() const
{
	host_volume volume;
	bool readOnly;
	return fCStatus == B_OK
		&& host_volume_find_checked(fDevice, &volume) == B_OK
		&& host_file_system_space(volume.root.c_str(), NULL, NULL, &readOnly)
		== B_OK
		&& readOnly;
}


bool
BVolume::IsPersistent() const
{
	// Both kinds keep what is written to them.
	return fCStatus == B_OK;
}


bool
BVolume::IsShared() const
{
	return false;
}


bool
BVolume::KnowsMime() const
{
	// File types are kept as attributes.
	return KnowsAttr();
}


bool
BVolume::KnowsAttr() const
{
	host_volume volume;
	return fCStatus == B_OK && host_volume_find(fDevice, &volume) == B_OK
		&& knows_attr(volume);
}


bool
BVolume::KnowsQuery() const
{
	// No volume keeps the attribute indices that queries need.
	return false;
}


bool
BVolume::operator==(const BVolume& volume) const
{
	return fDevice == volume.fDevice;
}


bool
BVolume::operator!=(const BVolume& volume) const
{
	return !(*this == volume);
}


BVolume&
BVolume::operator=(const BVolume& volume)
{
	fDevice = volume.fDevice;
	fCStatus = volume.fCStatus;
	return *this;
}
