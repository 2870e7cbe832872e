// Finding the files the outline names: an include file, the companion file, "stdafx.h". A name
// is tried in each folder in turn; as the add-in's file functions do, a name that does not exist
// as spelled is matched without regard to case, and "\" separates folders as "/" does.
#pragma once

#include <string>
#include <vector>

// The folders the system's compiler searches for <...> includes, most specific first.
std::vector<std::string> SystemIncludeFolders();

// The first folder/name that is a regular file, as an absolute path; empty when none is.
std::string FindFile(const std::string& name, const std::vector<std::string>& folders);

// "file:///a%20b/c.h" for "/a b/c.h", and back; empty when the URI is no file URI.
std::string UriFromPath(const std::string& path);
std::string PathFromUri(const std::string& uri);

// The folder of a path and its last component.
std::string FolderOf(const std::string& path);
std::string FileNameOf(const std::string& path);
