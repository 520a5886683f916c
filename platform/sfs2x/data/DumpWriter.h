// Writes the readable dump of objects and arrays: one value a line, "(type) key: value",
// nested containers indented by four spaces. For tests and diagnostics only.
#pragma once

#include <string>

namespace Sfs2X {

class ISFSArray;
class ISFSObject;

class DumpWriter {
public:
    static std::string Dump(const ISFSObject& object);
    static std::string Dump(const ISFSArray& array);

private:
    static void appendObject(const ISFSObject& object, int level, std::string& out);
    static void appendArray(const ISFSArray& array, int level, std::string& out);
    static void appendValue(const ISFSObject& object, const std::string& key, int level, std::string& out);
};

}  // namespace Sfs2X
