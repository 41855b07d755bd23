/*
 * Stores typed attributes in Linux extended attributes. The calls that take a name turn it into
 * its stored form with full_name. Reading fetches the complete value and cuts out the part asked
 * for; writing at an offset fetches, patches and stores it again. When a descriptor refuses an
 * f*xattr call with EBADF, the call is repeated on its /proc/self/fd path.
 */
#include "host/Attributes.h"

#include <errno.h>
#include <string.h>
#include <sys/xattr.h>

#include "host/FileDescriptors.h"
#include "host/HostStatus.h"

namespace {

const char kPrefix[] = "user.";
// Leaves out the terminating NUL that sizeof counts, which gives 5.
const size_t kPrefixLength = sizeof(kPrefix) - 1;
const size_t kTypeSize = 4;


status_t
attr_status(int error)
{
	// A missing attribute reads as a missing entry, as on the platform.
	if (error == ENODATA)
		return B_ENTRY_NOT_FOUND;
	if (error == ENOTSUP)
		return B_UNSUPPORTED;
	return status_from_errno(error);
}


// Descriptors opened for path operations only take no f*xattr calls; the
// descriptor's path names the node all the same.
ssize_t
get_value(int fd, const char* name, void* buffer, size_t size)
{
	ssize_t result = fgetxattr(fd, name, buffer, size);
	if (result < 0 && errno == EBADF)
		result = getxattr(host_fd_path(fd).c_str(), name, buffer, size);
	return result;
}


int
set_value(int fd, const char* name, const void* buffer, size_t size)
{
	int result = fsetxattr(fd, name, buffer, size, 0);
	if (result < 0 && errno == EBADF)
		result = setxattr(host_fd_path(fd).c_str(), name, buffer, size, 0);
	return result;
}


status_t
full_name(const char* name, std::string* result)
{
	if (name == NULL || name[0] == '\0')
		return B_BAD_VALUE;
	// The platform's limit, B_ATTR_NAME_LENGTH without its terminator.
	if (strlen(name) > 254)
		return B_NAME_TOO_LONG;
	*result = kPrefix;
	*result += name;
	return B_OK;
}


// The whole stored value: type code and data.
status_t
read_value(int fd, const std::string& name, std::string* value)
{
	for (;;) {
		ssize_t size = get_value(fd, name.c_str(), NULL, 0);
		if (size < 0)
			return attr_status(errno);
		value->resize(size);
		ssize_t got = get_value(fd, name.c_str(), &(*value)[0], size);
		if (got >= 0) {
			// The value may have shrunk since its size was asked.
			value->resize(got);
			return B_OK;
		}
		// The value grew between the two calls: ask again.
		if (errno != ERANGE)
			return attr_status(errno);
	}
}


// The returned data points into value, so it is valid only while value lives unchanged.
void
split_value(const std::string& value, type_code* type, const char** data,
	size_t* size)
{
	if (value.size() < kTypeSize) {
		*type = kHostRawType;
		*data = value.data();
		*size = value.size();
		return;
	}
	// Unsigned bytes keep values above 127 from sign-extending into the higher ones. The bytes 54
	// 57 41 52 (hexadecimal) give 0x52415754.
	const uint8* bytes = (const uint8*)value.data();
	*type = (type_code)bytes[0] | (type_code)bytes[1] << 8
		| (type_code)bytes[2] << 16 | (type_code)bytes[3] << 24;
	*data = value.data() + kTypeSize;
	*size = value.size() - kTypeSize;
}

} // namespace


ssize_t
host_attr_read(int fd, const char* name, off_t offset, void* buffer,
	size_t size)
{
	std::string fullName;
	status_t status = full_name(name, &fullName);
	if (status != B_OK)
		return status;
	if (offset < 0 || (buffer == NULL && size > 0))
		return B_BAD_VALUE;

	std::string value;
	status = read_value(fd, fullName, &value);
	if (status != B_OK)
		return status;

	type_code type;
	const char* data;
	size_t dataSize;
	split_value(value, &type, &data, &dataSize);
	// This check also keeps the subtraction below from wrapping. With 10 bytes of data, offset 6
	// and size 8 give 4 bytes, and offset 10 gives 0.
	if ((uint64)offset >= dataSize)
		return 0;
	size_t count = dataSize - offset;
	if (count > size)
		count = size;
	memcpy(buffer, data + offset, count);
	return count;
}


ssize_t
host_attr_write(int fd, const char* name, type_code type, off_t offset,
	const void* buffer, size_t size)
{
	std::string fullName;
	status_t status = full_name(name, &fullName);
	if (status != B_OK)
		return status;
	if (offset < 0 || (buffer == NULL && size > 0))
		return B_BAD_VALUE;

	std::string data;
	// At offset 0 data stays empty, which is what drops the old contents. Otherwise the old data
	// is patched: 2 bytes written at offset 5 over "abc" make 7 bytes, with 3 and 4 zero, while a
	// longer old value keeps its tail.
	if (offset > 0) {
		std::string old;
		status = read_value(fd, fullName, &old);
		// A missing attribute counts as empty data; another failure returns before anything is
		// stored.
		if (status == B_OK) {
			type_code oldType;
			const char* oldData;
			size_t oldSize;
			split_value(old, &oldType, &oldData, &oldSize);
			data.assign(oldData, oldSize);
		} else if (status != B_ENTRY_NOT_FOUND)
			return status;
		if (data.size() < (uint64)offset + size)
			data.resize(offset + size, '\0');
	}
	if (size > 0)
		data.replace(offset, size, (const char*)buffer, size);

	std::string value(kTypeSize, '\0');
	// Low byte first, the order split_value reads.
	for (size_t i = 0; i < kTypeSize; i++)
		value[i] = (char)(type >> (8 * i));
	value += data;
	if (set_value(fd, fullName.c_str(), value.data(), value.size()) < 0)
		return attr_status(errno);
	return size;
}


// Fetches the complete value, as the type is in its first bytes; type and size stay untouched on
// failure.
status_t
host_attr_stat(int fd, const char* name, type_code* type, off_t* size)
{
	std::string fullName;
	status_t status = full_name(name, &fullName);
	if (status != B_OK)
		return status;

	std::string value;
	status = read_value(fd, fullName, &value);
	if (status != B_OK)
		return status;
	const char* data;
	size_t dataSize;
	split_value(value, type, &data, &dataSize);
	*size = dataSize;
	return B_OK;
}


status_t
host_attr_remove(int fd, const char* name)
{
	std::string fullName;
	status_t status = full_name(name, &fullName);
	if (status != B_OK)
		return status;

	int result = fremovexattr(fd, fullName.c_str());
	if (result < 0 && errno == EBADF)
		result = removexattr(host_fd_path(fd).c_str(), fullName.c_str());
	return result < 0 ? attr_status(errno) : B_OK;
}


status_t
host_attr_list(int fd, std::vector<std::string>* names)
{
	std::string list;
	for (;;) {
		ssize_t size = flistxattr(fd, NULL, 0);
		// The form that answered the size also fetches the list, so the choice is kept for the
		// second call.
		bool byPath = size < 0 && errno == EBADF;
		if (byPath)
			size = listxattr(host_fd_path(fd).c_str(), NULL, 0);
		if (size < 0)
			return attr_status(errno);
		list.resize(size);
		ssize_t got = byPath
			? listxattr(host_fd_path(fd).c_str(), &list[0], size)
			: flistxattr(fd, &list[0], size);
		if (got >= 0) {
			list.resize(got);
			break;
		}
		if (errno != ERANGE)
			return attr_status(errno);
	}

	names->clear();
	for (size_t start = 0; start < list.size();) {
		size_t end = list.find('\0', start);
		if (end == std::string::npos)
			end = list.size();
		// Each name in the list ends with a NUL. For "user.a" it is at 6: 6 > 5, so "a" is kept
		// and the next name starts at 7. A bare prefix is skipped, as are other namespaces.
		if (end - start > kPrefixLength
			&& list.compare(start, kPrefixLength, kPrefix) == 0) {
			names->push_back(list.substr(start + kPrefixLength,
				end - start - kPrefixLength));
		}
		start = end + 1;
	}
	return B_OK;
}


bool
host_attr_supported(const char* path)
{
	// A file system without a handler for the "user." namespace answers
	// ENOTSUP for every name in it; one that has it answers ENODATA for a
	// name that is not there. Reading changes nothing on the volume.
	char byte;
	ssize_t result = getxattr(path, "user.be:probe", &byte, sizeof(byte));
	// Errors other than these two count as support, among them ERANGE for a value longer than the
	// one-byte buffer.
	return result >= 0 || (errno != ENOTSUP && errno != ENOENT);
}
