#pragma once
// An X file read whole: its templates and the tree of its data objects with their packed data.
#include "Platform/XFile/Lexer.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace XFile {

struct Template;

struct Dimension {
    std::uint32_t fixed = 0;
    int member = -1; // index of an earlier member holding the size, or -1 for a fixed size
};

struct Member {
    PrimitiveType primitive = PrimitiveType::None;
    std::shared_ptr<const Template> structure; // when not primitive
    std::vector<Dimension> dimensions;         // empty: a single value
};

struct Template {
    std::string name;
    Com::GUID id{};
    std::vector<Member> members;
    int depth = 1; // levels of structure, this one included
};

using TemplateRegistry = std::map<std::string, std::shared_ptr<const Template>, std::less<>>;

struct DataObject;

struct Child {
    std::unique_ptr<DataObject> object; // a nested data object, or null for a reference
    std::string referenceName;
    Com::GUID referenceId{};
    bool referenceHasId = false;
    const DataObject* target = nullptr; // what a reference resolves to
};

struct DataObject {
    std::shared_ptr<const Template> type;
    std::string name;
    bool named = false;
    Com::GUID id{};
    std::vector<unsigned char> data;
    std::vector<DataRun> layout; // the types of data's values
    std::vector<Child> children;
};

struct Document {
    // Top level, in file order; a deque keeps them in place as it grows, without an
    // allocation each for files of very many small objects.
    std::deque<DataObject> objects;
    std::deque<std::string> strings;                  // text that string members point to
};

// Reads a file (header, templates, data objects); templates it declares join the registry.
// A registry-only read (registering templates) refuses data objects. Throws ParseFailure.
std::unique_ptr<Document> ReadXFile(std::string_view bytes, TemplateRegistry& templates, bool templatesOnly);

} // namespace XFile
