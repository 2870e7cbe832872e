#include "host_errors.h"

#include "winerror.h"

#include <cerrno>

namespace kodrin::registry {

DWORD RegistryErrorFromErrno(int err)
{
    switch (err) {
    case 0:
        return ERROR_SUCCESS;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // past the process's file size limit, as kernel32 maps it
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

} // namespace kodrin::registry
