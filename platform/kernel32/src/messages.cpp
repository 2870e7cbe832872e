// FormatMessageA for system messages: a short English text for each code of winerror.h.
#include "winbase.h"

#include <cstring>
#include <string_view>

namespace {

struct Message {
    DWORD id;
    const char* text;
};

// Win32 error codes. An HRESULT of FACILITY_WIN32 takes the text of its code.
constexpr Message kWin32Messages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The file cannot be found."},
    {ERROR_PATH_NOT_FOUND, "The path cannot be found."},
    {ERROR_TOO_MANY_OPEN_FILES, "Too many files are open."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory is available for this operation."},
    {ERROR_BAD_FORMAT, "The program has a bad format."},
    {ERROR_INVALID_ACCESS, "The access code is invalid."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_OUTOFMEMORY, "Not enough memory is available to complete this operation."},
    {ERROR_INVALID_DRIVE, "The drive cannot be found."},
    {ERROR_CURRENT_DIRECTORY, "The current directory cannot be removed."},
    {ERROR_NOT_SAME_DEVICE, "The file cannot be moved to a different disk."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_WRITE_FAULT, "The device cannot be written to."},
    {ERROR_READ_FAULT, "The device cannot be read from."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, "The file is in use by another open that does not share it."},
    {ERROR_LOCK_VIOLATION, "A part of the file is locked by another process."},
    {ERROR_HANDLE_EOF, "The end of the file has been reached."},
    {ERROR_HANDLE_DISK_FULL, "The disk is full."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_CANNOT_MAKE, "The directory or file cannot be created."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_OPEN_FAILED, "The file or device cannot be opened."},
    {ERROR_BUFFER_OVERFLOW, "The file name is too long."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The file name, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, "The specified module cannot be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure cannot be found."},
    {ERROR_NEGATIVE_SEEK, "The file pointer cannot be set before the beginning of the file."},
    {ERROR_SEEK_ON_DEVICE, "The file pointer cannot be set on this device or file."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_NOT_LOCKED, "The memory block is not locked."},
    {ERROR_BAD_PATHNAME, "The path is invalid."},
    {ERROR_BUSY, "The resource is in use."},
    {ERROR_ALREADY_EXISTS, "The file or directory already exists."},
    {ERROR_BAD_EXE_FORMAT, "The module is not a valid program."},
    {ERROR_ENVVAR_NOT_FOUND, "The environment variable is not set."},
    {ERROR_FILENAME_EXCED_RANGE, "The file name or extension is too long."},
    {ERROR_TOO_MANY_MODULES, "Too many modules are loaded."},
    {ERROR_MORE_DATA, "More data is available."},
    {ERROR_NO_MORE_ITEMS, "There are no more items."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_NOT_OWNER, "The caller does not own the lock it tried to release."},
    {ERROR_MR_MID_NOT_FOUND, "There is no text for this message number."},
    {ERROR_INVALID_ADDRESS, "The address is invalid."},
    {ERROR_ARITHMETIC_OVERFLOW, "The result is too large for its type."},
    {ERROR_NOACCESS, "The memory at the given address cannot be accessed."},
    {ERROR_INVALID_FLAGS, "The flags are invalid."},
    {ERROR_FILE_INVALID, "The volume of the file has been changed or removed."},
    {ERROR_BADDB, "The configuration registry database is corrupt."},
    {ERROR_BADKEY, "The configuration registry key is invalid."},
    {ERROR_CANTOPEN, "The configuration registry key cannot be opened."},
    {ERROR_CANTREAD, "The configuration registry key cannot be read."},
    {ERROR_CANTWRITE, "The configuration registry key cannot be written."},
    {ERROR_REGISTRY_RECOVERED, "A registry file was recovered."},
    {ERROR_REGISTRY_CORRUPT, "A registry file is corrupt."},
    {ERROR_REGISTRY_IO_FAILED, "A registry file could not be read or written."},
    {ERROR_NOT_REGISTRY_FILE, "The file is not a registry file."},
    {ERROR_KEY_DELETED, "The registry key has been marked for deletion."},
    {ERROR_KEY_HAS_CHILDREN, "The registry key has subkeys."},
    {ERROR_NO_UNICODE_TRANSLATION, "The character has no mapping in the target code page."},
    {ERROR_DLL_INIT_FAILED, "The initialization routine of a dynamic link library failed."},
    {ERROR_DEVICE_NOT_CONNECTED, "The device is not connected."},
    {ERROR_NOT_FOUND, "Element not found."},
    {ERROR_CANCELLED, "The operation was cancelled by the user."},
    {ERROR_INVALID_WINDOW_HANDLE, "The window handle is invalid."},
    {ERROR_INVALID_MENU_HANDLE, "The menu handle is invalid."},
    {ERROR_INVALID_CURSOR_HANDLE, "The cursor handle is invalid."},
    {ERROR_CANNOT_FIND_WND_CLASS, "The window class cannot be found."},
    {ERROR_WINDOW_OF_OTHER_THREAD, "The window belongs to another thread."},
    {ERROR_CLASS_ALREADY_EXISTS, "The window class already exists."},
    {ERROR_CLASS_DOES_NOT_EXIST, "The window class does not exist."},
    {ERROR_CLASS_HAS_WINDOWS, "The window class still has open windows."},
    {ERROR_INVALID_INDEX, "The index is invalid."},
    {ERROR_INVALID_ICON_HANDLE, "The icon handle is invalid."},
    {ERROR_CLIPBOARD_NOT_OPEN, "The clipboard is not open."},
    {ERROR_MENU_ITEM_NOT_FOUND, "The menu has no such item."},
    {ERROR_TIMEOUT, "The operation returned because the timeout period expired."},
    {ERROR_RESOURCE_DATA_NOT_FOUND, "The module has no resource section."},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, "The resource type cannot be found in the module."},
    {ERROR_RESOURCE_NAME_NOT_FOUND, "The resource name cannot be found in the module."},
    {ERROR_RESOURCE_LANG_NOT_FOUND, "The resource language cannot be found in the module."},
    {ERROR_NOT_ENOUGH_QUOTA, "Not enough quota is available to process this command."},
    {ERROR_INVALID_PIXEL_FORMAT, "The pixel format is invalid."},
};

constexpr Message kHresultMessages[] = {
    {static_cast<DWORD>(S_FALSE), "The operation succeeded with a false result."},
    {static_cast<DWORD>(E_UNEXPECTED), "Catastrophic failure."},
    {static_cast<DWORD>(E_NOTIMPL), "Not implemented."},
    {static_cast<DWORD>(E_NOINTERFACE), "No such interface supported."},
    {static_cast<DWORD>(E_POINTER), "Invalid pointer."},
    {static_cast<DWORD>(E_ABORT), "Operation aborted."},
    {static_cast<DWORD>(E_FAIL), "Unspecified error."},
    {static_cast<DWORD>(CLASS_E_NOAGGREGATION), "The class does not support aggregation."},
    {static_cast<DWORD>(CLASS_E_CLASSNOTAVAILABLE), "The class factory cannot supply the requested class."},
    {static_cast<DWORD>(CLASS_E_NOTLICENSED), "The class is not licensed for use."},
    {static_cast<DWORD>(REGDB_E_READREGDB), "The registry cannot be read."},
    {static_cast<DWORD>(REGDB_E_WRITEREGDB), "The registry cannot be written."},
    {static_cast<DWORD>(REGDB_E_KEYMISSING), "A registry key cannot be found."},
    {static_cast<DWORD>(REGDB_E_INVALIDVALUE), "A registry value is invalid."},
    {static_cast<DWORD>(REGDB_E_CLASSNOTREG), "The class is not registered."},
    {static_cast<DWORD>(REGDB_E_IIDNOTREG), "The interface is not registered."},
    {static_cast<DWORD>(SELFREG_E_TYPELIB), "The server cannot register its type library."},
    {static_cast<DWORD>(SELFREG_E_CLASS), "The server cannot register its classes."},
    {static_cast<DWORD>(CONNECT_E_CANNOTCONNECT), "The connection point cannot connect to the sink."},
    {static_cast<DWORD>(CONNECT_E_OVERRIDDEN), "The connection was overridden."},
    {static_cast<DWORD>(CO_E_NOTINITIALIZED), "COM is not initialized on this thread."},
    {static_cast<DWORD>(CO_E_ALREADYINITIALIZED), "COM is already initialized on this thread."},
    {static_cast<DWORD>(CO_E_CLASSSTRING), "The class string is invalid."},
    {static_cast<DWORD>(CO_E_IIDSTRING), "The interface string is invalid."},
    {static_cast<DWORD>(CO_E_APPNOTFOUND), "The application cannot be found."},
    {static_cast<DWORD>(CO_E_DLLNOTFOUND), "The server module cannot be found."},
    {static_cast<DWORD>(CO_E_ERRORINDLL), "The server module has an error."},
    {static_cast<DWORD>(CO_E_OBJNOTREG), "The object is not registered."},
    {static_cast<DWORD>(RPC_E_CHANGED_MODE), "COM cannot change the threading mode once it is set."},
    {static_cast<DWORD>(RPC_E_DISCONNECTED), "The object was disconnected from what it stood for."},
    {static_cast<DWORD>(DISP_E_UNKNOWNINTERFACE), "Unknown interface."},
    {static_cast<DWORD>(DISP_E_MEMBERNOTFOUND), "Member not found."},
    {static_cast<DWORD>(DISP_E_PARAMNOTFOUND), "Parameter not found."},
    {static_cast<DWORD>(DISP_E_TYPEMISMATCH), "Type mismatch."},
    {static_cast<DWORD>(DISP_E_UNKNOWNNAME), "Unknown name."},
    {static_cast<DWORD>(DISP_E_NONAMEDARGS), "No named arguments."},
    {static_cast<DWORD>(DISP_E_BADVARTYPE), "Bad variable type."},
    {static_cast<DWORD>(DISP_E_EXCEPTION), "Exception occurred."},
    {static_cast<DWORD>(DISP_E_OVERFLOW), "Out of present range."},
    {static_cast<DWORD>(DISP_E_BADINDEX), "Invalid index."},
    {static_cast<DWORD>(DISP_E_UNKNOWNLCID), "Unknown language."},
    {static_cast<DWORD>(DISP_E_ARRAYISLOCKED), "Memory is locked."},
    {static_cast<DWORD>(DISP_E_BADPARAMCOUNT), "Invalid number of parameters."},
    {static_cast<DWORD>(DISP_E_PARAMNOTOPTIONAL), "Parameter not optional."},
    {static_cast<DWORD>(DISP_E_BADCALLEE), "Invalid callee."},
    {static_cast<DWORD>(DISP_E_NOTACOLLECTION), "Does not support a collection."},
    {static_cast<DWORD>(DISP_E_DIVBYZERO), "Division by zero."},
    {static_cast<DWORD>(TYPE_E_BUFFERTOOSMALL), "Buffer too small."},
    {static_cast<DWORD>(TYPE_E_FIELDNOTFOUND), "Field name not defined in the record."},
    {static_cast<DWORD>(TYPE_E_INVDATAREAD), "Old format or invalid type library."},
    {static_cast<DWORD>(TYPE_E_UNSUPFORMAT), "Old format or invalid type library."},
    {static_cast<DWORD>(TYPE_E_REGISTRYACCESS), "Error accessing the registration database."},
    {static_cast<DWORD>(TYPE_E_LIBNOTREGISTERED), "Library not registered."},
    {static_cast<DWORD>(TYPE_E_UNDEFINEDTYPE), "Bound to unknown type."},
    {static_cast<DWORD>(TYPE_E_QUALIFIEDNAMEDISALLOWED), "Qualified name disallowed."},
    {static_cast<DWORD>(TYPE_E_INVALIDSTATE),
        "Invalid forward reference, or reference to an uncompiled type."},
    {static_cast<DWORD>(TYPE_E_WRONGTYPEKIND), "Type mismatch."},
    {static_cast<DWORD>(TYPE_E_ELEMENTNOTFOUND), "Element not found."},
    {static_cast<DWORD>(TYPE_E_AMBIGUOUSNAME), "Ambiguous name."},
    {static_cast<DWORD>(TYPE_E_NAMECONFLICT), "Name already exists in the library."},
    {static_cast<DWORD>(TYPE_E_UNKNOWNLCID), "Unknown language."},
    {static_cast<DWORD>(TYPE_E_DLLFUNCTIONNOTFOUND), "Function not defined in the specified module."},
    {static_cast<DWORD>(TYPE_E_BADMODULEKIND), "Wrong module kind for the operation."},
    {static_cast<DWORD>(TYPE_E_SIZETOOBIG), "Size may not exceed 64K."},
    {static_cast<DWORD>(TYPE_E_DUPLICATEID), "Duplicate id in the inheritance hierarchy."},
    {static_cast<DWORD>(TYPE_E_INVALIDID), "Incorrect inheritance depth in a standard OLE member."},
    {static_cast<DWORD>(TYPE_E_TYPEMISMATCH), "Type mismatch."},
    {static_cast<DWORD>(TYPE_E_OUTOFBOUNDS), "Invalid number of arguments."},
    {static_cast<DWORD>(TYPE_E_IOERROR), "Input or output error."},
    {static_cast<DWORD>(TYPE_E_CANTCREATETMPFILE), "A temporary file cannot be created."},
    {static_cast<DWORD>(TYPE_E_CANTLOADLIBRARY), "The type library cannot be loaded."},
    {static_cast<DWORD>(TYPE_E_INCONSISTENTPROPFUNCS), "Inconsistent property functions."},
    {static_cast<DWORD>(TYPE_E_CIRCULARTYPE), "Circular dependency between types or modules."},
    {static_cast<DWORD>(STG_E_FILENOTFOUND), "The storage file cannot be found."},
    {static_cast<DWORD>(STG_E_PATHNOTFOUND), "The storage path cannot be found."},
    {static_cast<DWORD>(STG_E_ACCESSDENIED), "Access to the storage is denied."},
    {static_cast<DWORD>(STG_E_INSUFFICIENTMEMORY), "Not enough memory for the storage operation."},
    {static_cast<DWORD>(STG_E_READFAULT), "The storage cannot be read."},
};

const char* Find(const Message* begin, const Message* end, DWORD id)
{
    for (const Message* m = begin; m != end; ++m) {
        if (m->id == id)
            return m->text;
    }
    return nullptr;
}

const char* SystemMessage(DWORD id)
{
    if (const char* text = Find(std::begin(kHresultMessages), std::end(kHresultMessages), id))
        return text;
    // 0x8007xxxx carries a Win32 code in its low word.
    if ((id & 0xFFFF0000u) == 0x80070000u)
        id &= 0xFFFF;
    return Find(std::begin(kWin32Messages), std::end(kWin32Messages), id);
}

bool IsEnglishOrNeutral(DWORD languageId)
{
    WORD primary = PRIMARYLANGID(languageId);
    return primary == LANG_NEUTRAL || primary == LANG_ENGLISH;
}

} // namespace

extern "C" DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
    LPSTR lpBuffer, DWORD nSize, void* Arguments)
{
    if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) || (dwFlags & FORMAT_MESSAGE_FROM_STRING) || !lpBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!IsEnglishOrNeutral(dwLanguageId)) {
        SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
        return 0;
    }
    const char* text = SystemMessage(dwMessageId);
    if (!text) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    // System texts end with a line break unless the caller asks for the message without its breaks.
    std::string_view message = text;
    bool lineEnd = (dwFlags & FORMAT_MESSAGE_MAX_WIDTH_MASK) == 0;
    DWORD length = static_cast<DWORD>(message.size() + (lineEnd ? 2 : 0));

    char* out = lpBuffer;
    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        DWORD bytes = length + 1 > nSize ? length + 1 : nSize;
        out = static_cast<char*>(LocalAlloc(LMEM_FIXED, bytes));
        if (!out) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        *reinterpret_cast<LPSTR*>(lpBuffer) = out;
    } else if (nSize < length + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(out, message.data(), message.size());
    if (lineEnd)
        memcpy(out + message.size(), "\r\n", 2);
    out[length] = '\0';
    return length;
}
