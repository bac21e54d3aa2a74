/*
 * Reads a DirectX-style .x file, text or binary, into a Document of data objects. ReadXFile checks
 * the 16-byte header and picks a lexer. The Parser then reads template declarations into the
 * caller's registry and data objects into the document, packing each object's member values into
 * one byte buffer described by typed runs. After parsing, one pass indexes objects by name and
 * identity, and a second points each reference child at its target. Every failure throws
 * ParseFailure carrying the code that the file interface returns.
 */
#include "Platform/XFile/Document.h"

#include "Platform/XFile/XFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <unordered_map>

namespace XFile {
namespace {

// Every parse error leaves through this throw; the file interface catches it and returns the code.
[[noreturn]] void Fail(Com::HRESULT code) { throw ParseFailure{code}; }

// Deeper nesting than any model needs; the limit keeps a hostile file off the stack's end.
constexpr int MaxNesting = 256;

struct GuidHash {
    // Folds the eight bytes of data4 into one word and XORs in data1, data2 and data3; the maps
    // still compare whole GUIDs for equality.
    std::size_t operator()(const Com::GUID& id) const
    {
        std::uint64_t low = 0;
        std::memcpy(&low, id.data4, 8);
        return std::hash<std::uint64_t>()(low ^ (std::uint64_t{id.data1} << 32 | std::uint64_t{id.data2} << 16 | id.data3));
    }
};

template <class Lexer>
class Parser {
public:
    // Budget: eight units per body byte plus 4096, so a 100-byte body allows 4896 Spend calls.
    // Known templates are also indexed by GUID, so a new declaration is checked against both its
    // name and its identity.
    Parser(Lexer lexer, std::size_t byteCount, TemplateRegistry& templates, Document& document)
        : m_tokens(lexer), m_byteCount(byteCount), m_workBudget(8 * std::uint64_t{byteCount} + 4096), m_templates(templates),
          m_document(document)
    {
        for (const auto& [name, known] : templates) m_templatesById.emplace(known->id, known);
    }

    void ReadAll(bool templatesOnly)
    {
        for (;;) {
            // At top level only template declarations, data objects opened by a template name, and
            // stray commas or semicolons are allowed.
            Token token = m_tokens.Next();
            switch (token.kind) {
            case TokenKind::End: return;
            case TokenKind::Template: ReadTemplate(); break;
            case TokenKind::Name:
                if (templatesOnly) Fail(DXFILEERR_PARSEERROR);
                // The object is appended before it is read, so a failure leaves a partly filled
                // entry in the discarded document.
                ReadObject(m_document.objects.emplace_back(), token.text, 0);
                break;
            case TokenKind::Comma:
            case TokenKind::Semicolon: break;
            default: Fail(DXFILEERR_PARSEERROR);
            }
        }
    }

private:
    Token Expect(TokenKind kind)
    {
        Token token = m_tokens.Next();
        if (token.kind != kind) Fail(DXFILEERR_PARSEERROR);
        return token;
    }

    // Declaration: name, brace, GUID, then members each ended by a semicolon. It closes with a
    // brace, or with a restriction list and then the brace; no member may follow a restriction.
    void ReadTemplate()
    {
        auto declared = std::make_shared<Template>();
        declared->name = Expect(TokenKind::Name).text;
        Expect(TokenKind::OpenBrace);
        declared->id = Expect(TokenKind::Guid).guid;
        std::vector<std::string_view> memberNames;
        for (;;) {
            Token token = m_tokens.Next();
            if (token.kind == TokenKind::CloseBrace) break;
            if (token.kind == TokenKind::OpenBracket) {
                SkipRestriction();
                Expect(TokenKind::CloseBrace);
                break;
            }
            bool isArray = token.kind == TokenKind::Array;
            // "array" is followed by the element type, a required name and one or more bracketed
            // dimensions.
            if (isArray) token = m_tokens.Next();
            Member member = MemberType(token);
            std::string_view name;
            // The name is optional for other members; memberNames still gets an empty entry so its
            // indices match the members.
            if (m_tokens.Peek().kind == TokenKind::Name) name = m_tokens.Next().text;
            if (isArray) {
                if (name.empty()) Fail(DXFILEERR_PARSEERROR);
                while (m_tokens.Peek().kind == TokenKind::OpenBracket) {
                    m_tokens.Next();
                    // memberNames holds only members already declared, so a dimension can name
                    // only an earlier member.
                    member.dimensions.push_back(DimensionOf(m_tokens.Next(), *declared, memberNames));
                    Expect(TokenKind::CloseBracket);
                }
                if (member.dimensions.empty()) Fail(DXFILEERR_PARSEERROR);
            }
            Expect(TokenKind::Semicolon);
            declared->members.push_back(std::move(member));
            memberNames.push_back(name);
        }
        // depth is one more than the deepest structure member's, so a chain of templates nested
        // more than MaxNesting deep is refused.
        for (const Member& member : declared->members)
            if (member.structure) declared->depth = std::max(declared->depth, member.structure->depth + 1);
        if (declared->depth > MaxNesting) Fail(DXFILEERR_PARSEERROR);
        // Readers take a known template's values as its layout says: a file may repeat a
        // declaration but not change it.
        auto sameName = m_templates.find(declared->name);
        if (sameName != m_templates.end() && !SameLayout(*sameName->second, *declared)) Fail(DXFILEERR_PARSEERROR);
        auto sameId = m_templatesById.find(declared->id);
        if (sameId != m_templatesById.end() && !SameLayout(*sameId->second, *declared)) Fail(DXFILEERR_PARSEERROR);
        // emplace keeps the earlier entry for an identity; SameLayout has just shown the two
        // alike.
        m_templatesById.emplace(declared->id, declared);
        std::string name = declared->name;
        // A repeated name replaces its entry with the new declaration, whose layout matched the
        // old one.
        m_templates[name] = std::move(declared);
    }

    // Compares member types and dimensions, recursing into structure members; template and member
    // names are not compared.
    static bool SameLayout(const Template& a, const Template& b)
    {
        if (&a == &b) return true;
        if (a.id != b.id || a.members.size() != b.members.size()) return false;
        for (std::size_t i = 0; i < a.members.size(); ++i) {
            const Member& x = a.members[i];
            const Member& y = b.members[i];
            if (x.primitive != y.primitive || x.dimensions.size() != y.dimensions.size()) return false;
            for (std::size_t d = 0; d < x.dimensions.size(); ++d)
                if (x.dimensions[d].fixed != y.dimensions[d].fixed || x.dimensions[d].member != y.dimensions[d].member)
                    return false;
            if (x.structure && !SameLayout(*x.structure, *y.structure)) return false;
        }
        return true;
    }

    Member MemberType(const Token& token)
    {
        Member member;
        if (token.kind == TokenKind::Type) {
            member.primitive = token.type;
        } else if (token.kind == TokenKind::Name) {
            auto found = m_templates.find(token.text);
            if (found == m_templates.end()) Fail(DXFILEERR_NOTEMPLATE);
            member.structure = found->second;
        } else {
            Fail(DXFILEERR_PARSEERROR);
        }
        return member;
    }

    // A number from 0 to 0xFFFFFFFF is a fixed size. A name must match an earlier non-array
    // integer member whose value sizes the array as each instance is read. Example: in "DWORD
    // nFaces; array Face faces[nFaces];" the dimension records member 0.
    static Dimension DimensionOf(const Token& token, const Template& declared, const std::vector<std::string_view>& names)
    {
        Dimension dimension;
        if (token.kind == TokenKind::Integer && token.integer >= 0 && token.integer <= 0xFFFFFFFF) {
            dimension.fixed = static_cast<std::uint32_t>(token.integer);
            return dimension;
        }
        if (token.kind != TokenKind::Name) Fail(DXFILEERR_PARSEERROR);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const Member& sizeMember = declared.members[i];
            if (names[i] == token.text && sizeMember.dimensions.empty() && sizeMember.primitive != PrimitiveType::None &&
                sizeMember.primitive != PrimitiveType::String && sizeMember.primitive != PrimitiveType::Float &&
                sizeMember.primitive != PrimitiveType::Double) {
                dimension.member = static_cast<int>(i);
                return dimension;
            }
        }
        Fail(DXFILEERR_BADARRAYSIZE);
    }

    // "[...]" or "[Name <guid>, ...]": which children a template allows. Children are not checked
    // against it; the game's readers skip what they do not know.
    void SkipRestriction()
    {
        for (;;) {
            Token token = m_tokens.Next();
            switch (token.kind) {
            case TokenKind::CloseBracket: return;
            case TokenKind::Dot:
            case TokenKind::Name:
            case TokenKind::Guid:
            case TokenKind::Comma: break;
            default: Fail(DXFILEERR_PARSEERROR);
            }
        }
    }

    // Object: template name, optional object name, brace, optional GUID, the template's values,
    // then child objects and braced references up to the closing brace.
    void ReadObject(DataObject& object, std::string_view templateName, int depth)
    {
        // Each nested object adds one to depth, so files nested deeper than MaxNesting fail here
        // before the stack runs out.
        if (depth > MaxNesting) Fail(DXFILEERR_BADOBJECT);
        auto found = m_templates.find(templateName);
        if (found == m_templates.end()) Fail(DXFILEERR_NOTEMPLATE);
        object.type = found->second;
        if (m_tokens.Peek().kind == TokenKind::Name) {
            object.name = m_tokens.Next().text;
            object.named = true;
        }
        Expect(TokenKind::OpenBrace);
        if (m_tokens.Peek().kind == TokenKind::Guid) object.id = m_tokens.Next().guid;
        FillStructure(*object.type, object);
        for (;;) {
            Token token = m_tokens.Next();
            switch (token.kind) {
            case TokenKind::CloseBrace: return;
            case TokenKind::Comma:
            case TokenKind::Semicolon: break;
            // "{ Name }", "{ <guid> }" or both refers to another object, resolved only after the
            // whole file is read.
            case TokenKind::OpenBrace: object.children.push_back(ReadReference()); break;
            case TokenKind::Name: {
                Child child;
                child.object = std::make_unique<DataObject>();
                ReadObject(*child.object, token.text, depth + 1);
                object.children.push_back(std::move(child));
                break;
            }
            default: Fail(DXFILEERR_PARSEERROR);
            }
        }
    }

    // Needs a name, a GUID or both before the closing brace; when both are given, resolution uses
    // only the name.
    Child ReadReference()
    {
        Child child;
        Token token = m_tokens.Next();
        if (token.kind == TokenKind::Name) {
            child.referenceName = token.text;
            token = m_tokens.Next();
        }
        if (token.kind == TokenKind::Guid) {
            child.referenceId = token.guid;
            child.referenceHasId = true;
            token = m_tokens.Next();
        }
        if (token.kind != TokenKind::CloseBrace || (child.referenceName.empty() && !child.referenceHasId))
            Fail(DXFILEERR_BADDATAREFERENCE);
        return child;
    }

    // scalars[i] holds the last value read for member i when it is a non-array integer, where a
    // later dimension finds it. Up to 16 members stay on the stack. Each nested structure instance
    // gets its own scalars.
    void FillStructure(const Template& structure, DataObject& object)
    {
        // Sizes of later arrays come from earlier single integer members of the same instance.
        std::uint32_t small[16];
        std::vector<std::uint32_t> large;
        std::uint32_t* scalars = small;
        if (structure.members.size() > std::size(small)) {
            large.resize(structure.members.size());
            scalars = large.data();
        }
        Spend();
        for (std::size_t i = 0; i < structure.members.size(); ++i) {
            Spend();
            const Member& member = structure.members[i];
            std::uint64_t count = 1;
            for (const Dimension& dimension : member.dimensions) {
                // Example: dimensions [nFaces][3] with nFaces 10 give 30 values. nFaces of
                // 4000000000 in a 1000-byte body exceeds 1000 and fails at once.
                count *= dimension.member >= 0 ? scalars[dimension.member] : dimension.fixed;
                // Every value takes at least one byte of the file: a larger count is damage.
                if (count > m_byteCount) Fail(DXFILEERR_BADARRAYSIZE);
            }
            if (member.primitive == PrimitiveType::None) {
                // Values of a nested structure are appended flat into the same object's data, not
                // into a child.
                for (std::uint64_t k = 0; k < count; ++k) FillStructure(*member.structure, object);
            } else {
                for (std::uint64_t k = 0; k < count; ++k) {
                    std::uint32_t value = WriteValue(member.primitive, object);
                    if (member.dimensions.empty()) scalars[i] = value;
                }
            }
        }
    }

    // Structures without values read nothing, so the file's size alone does not bound how
    // many of them an array can ask for: every structure and member is paid for here.
    void Spend()
    {
        // One unit per structure instance and per member; going past the constructor's budget
        // fails as a bad array size.
        if (++m_work > m_workBudget) Fail(DXFILEERR_BADARRAYSIZE);
    }

    template <class T>
    static void Append(DataObject& object, PrimitiveType type, T value)
    {
        // Consecutive values of one type extend the last run, so ten floats in a row make a single
        // run with a count of 10.
        if (!object.layout.empty() && object.layout.back().type == type) ++object.layout.back().count;
        else object.layout.push_back({type, 1});
        std::size_t at = object.data.size();
        object.data.resize(at + sizeof value);
        std::memcpy(object.data.data() + at, &value, sizeof value);
    }

    // Writes the next value of the stream as the given type; returns it as an integer for array sizes.
    std::uint32_t WriteValue(PrimitiveType type, DataObject& object)
    {
        Token token = m_tokens.Next();
        while (token.kind == TokenKind::Comma || token.kind == TokenKind::Semicolon) token = m_tokens.Next();
        if (type == PrimitiveType::String) {
            // A number where a string belongs is a parse error; any other token, such as a brace
            // after too few values, reports a bad array size.
            if (token.kind != TokenKind::String) Fail(token.kind == TokenKind::Integer || token.kind == TokenKind::Real
                                                          ? DXFILEERR_PARSEERROR
                                                          : DXFILEERR_BADARRAYSIZE);
            // data holds a pointer to the document's own copy of the text, not the characters
            // themselves.
            const char* text = m_document.strings.emplace_back(token.text).c_str();
            Append(object, type, text);
            return 0;
        }
        if (token.kind == TokenKind::String) Fail(DXFILEERR_PARSEERROR);
        // A brace or other non-number here, as when an array has fewer values than its size,
        // reports a bad array size.
        if (token.kind != TokenKind::Integer && token.kind != TokenKind::Real) Fail(DXFILEERR_BADARRAYSIZE);
        if (type == PrimitiveType::Float || type == PrimitiveType::Double) {
            // A finite value beyond the float's range has no float to become.
            if (type == PrimitiveType::Float && std::isfinite(token.real) &&
                std::fabs(token.real) > std::numeric_limits<float>::max())
                Fail(DXFILEERR_PARSEERROR);
            if (type == PrimitiveType::Float) Append(object, type, static_cast<float>(token.real));
            else Append(object, type, token.real);
            return 0;
        }
        // Either the signed or the unsigned reading of the member's width is accepted. Binary
        // integers are DWORDs whatever the member, and are narrowed as before.
        auto [lowest, highest] = IntegerRange(type);
        std::int64_t integer = token.integer;
        if (token.kind == TokenKind::Real) {
            // A real given for an integer member must lie in the range and is truncated toward
            // zero: 3.7 for a WORD stores 3, while 65536.0 fails.
            if (!(token.real >= static_cast<double>(lowest) && token.real < static_cast<double>(highest) + 1.0))
                Fail(DXFILEERR_PARSEERROR);
            integer = static_cast<std::int64_t>(token.real);
        } else if (std::is_same_v<Lexer, TextLexer> && (integer < lowest || integer > highest)) {
            // Only text integers are range-checked; binary integers are narrowed without a check.
            Fail(DXFILEERR_PARSEERROR);
        }
        switch (type) {
        case PrimitiveType::Word:
        case PrimitiveType::Sword: Append(object, type, static_cast<std::uint16_t>(integer)); break;
        case PrimitiveType::Dword:
        case PrimitiveType::Sdword: Append(object, type, static_cast<std::uint32_t>(integer)); break;
        case PrimitiveType::Char:
        case PrimitiveType::Uchar: Append(object, type, static_cast<std::uint8_t>(integer)); break;
        case PrimitiveType::Ulonglong: Append(object, type, static_cast<std::uint64_t>(integer)); break;
        default: Fail(DXFILEERR_PARSEERROR);
        }
        // The return value is what a later dimension reads. A negative value such as -1 comes back
        // as 4294967295, which fails FillStructure's count check for any body shorter than that.
        return static_cast<std::uint32_t>(integer);
    }

    // Each range takes both the signed and the unsigned reading: WORD and SWORD alike accept
    // -32768 to 65535.
    static std::pair<std::int64_t, std::int64_t> IntegerRange(PrimitiveType type)
    {
        switch (type) {
        case PrimitiveType::Word:
        case PrimitiveType::Sword: return {-0x8000, 0xFFFF};
        case PrimitiveType::Char:
        case PrimitiveType::Uchar: return {-0x80, 0xFF};
        // ULONGLONG takes the whole signed 64-bit range, stored as its unsigned bits.
        case PrimitiveType::Ulonglong: return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
        default: return {-0x80000000LL, 0xFFFFFFFFLL};
        }
    }

    TokenStream<Lexer> m_tokens;
    std::size_t m_byteCount;
    std::uint64_t m_work = 0;
    std::uint64_t m_workBudget;
    TemplateRegistry& m_templates;
    // The same templates as m_templates, keyed by GUID, including those declared earlier in this
    // file.
    std::unordered_map<Com::GUID, std::shared_ptr<const Template>, GuidHash> m_templatesById;
    Document& m_document;
};

struct Index {
    std::unordered_map<std::string_view, const DataObject*> names;
    std::unordered_map<Com::GUID, const DataObject*, GuidHash> ids;
};

// The first object of each name and of each identity, in file order: one pass, so that many
// references cost no more than many objects.
void IndexObject(const DataObject& object, Index& index)
{
    // try_emplace: most objects share the empty identity, and emplace would make a node for each.
    if (object.named) index.names.try_emplace(object.name, &object);
    // Every object enters ids, named or not; the first object with each identity in depth-first
    // file order wins.
    index.ids.try_emplace(object.id, &object);
    for (const Child& child : object.children)
        if (child.object) IndexObject(*child.object, index);
}

// Gives every reference child, at any depth, its target from the index: by name when one was
// given, otherwise by GUID. A reference with no match throws DXFILEERR_BADDATAREFERENCE.
void ResolveReferences(DataObject& object, const Index& index)
{
    for (Child& child : object.children) {
        if (child.object) {
            ResolveReferences(*child.object, index);
            continue;
        }
        if (!child.referenceName.empty()) {
            auto found = index.names.find(child.referenceName);
            if (found != index.names.end()) child.target = found->second;
        } else {
            auto found = index.ids.find(child.referenceId);
            if (found != index.ids.end()) child.target = found->second;
        }
        if (!child.target) Fail(DXFILEERR_BADDATAREFERENCE);
    }
}

} // namespace

// Templates declared in the file are added to templates as they are read, and they stay there even
// when later parsing fails.
std::unique_ptr<Document> ReadXFile(std::string_view bytes, TemplateRegistry& templates, bool templatesOnly)
{
    // Header: "xof ", major version "03", two minor bytes that are not checked, four bytes of
    // format and four of float size, so the body starts at byte 16.
    if (bytes.size() < 16 || bytes.substr(0, 4) != "xof ") Fail(DXFILEERR_BADFILETYPE);
    if (bytes.substr(4, 2) != "03") Fail(DXFILEERR_BADFILEVERSION);
    std::string_view format = bytes.substr(8, 4);
    std::string_view floatSize = bytes.substr(12, 4);
    // Compressed formats are recognised only so that they get their own error code.
    if (format == "tzip" || format == "bzip") Fail(DXFILEERR_BADFILECOMPRESSIONTYPE);
    if (format != "txt " && format != "bin ") Fail(DXFILEERR_BADFILETYPE);
    if (floatSize != "0032" && floatSize != "0064") Fail(DXFILEERR_BADFILEFLOATSIZE);

    auto document = std::make_unique<Document>();
    std::string_view body = bytes.substr(16);
    if (format == "txt ") {
        Parser<TextLexer> parser(TextLexer(body), body.size(), templates, *document);
        parser.ReadAll(templatesOnly);
    } else {
        // "0064" makes the binary lexer read 8-byte floats; "0032" makes it read 4-byte ones.
        Parser<BinaryLexer> parser(BinaryLexer(body, floatSize == "0064"), body.size(), templates, *document);
        parser.ReadAll(templatesOnly);
    }
    Index index;
    for (const DataObject& object : document->objects) IndexObject(object, index);
    // Resolution starts only after every object is indexed, so a reference may point forward as
    // well as back.
    for (DataObject& object : document->objects) ResolveReferences(object, index);
    return document;
}

} // namespace XFile
