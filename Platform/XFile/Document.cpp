#include "Platform/XFile/Document.h"

#include "Platform/XFile/XFile.h"

#include <cstring>
#include <unordered_map>

namespace XFile {
namespace {

[[noreturn]] void Fail(Com::HRESULT code) { throw ParseFailure{code}; }

// Deeper nesting than any model needs; the limit keeps a hostile file off the stack's end.
constexpr int MaxNesting = 256;

template <class Lexer>
class Parser {
public:
    Parser(Lexer lexer, std::size_t byteCount, TemplateRegistry& templates, Document& document)
        : m_tokens(lexer), m_byteCount(byteCount), m_templates(templates), m_document(document)
    {
    }

    void ReadAll(bool templatesOnly)
    {
        for (;;) {
            Token token = m_tokens.Next();
            switch (token.kind) {
            case TokenKind::End: return;
            case TokenKind::Template: ReadTemplate(); break;
            case TokenKind::Name:
                if (templatesOnly) Fail(DXFILEERR_PARSEERROR);
                m_document.objects.push_back(ReadObject(token.text, 0));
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
            if (isArray) token = m_tokens.Next();
            Member member = MemberType(token);
            std::string_view name;
            if (m_tokens.Peek().kind == TokenKind::Name) name = m_tokens.Next().text;
            if (isArray) {
                if (name.empty()) Fail(DXFILEERR_PARSEERROR);
                while (m_tokens.Peek().kind == TokenKind::OpenBracket) {
                    m_tokens.Next();
                    member.dimensions.push_back(DimensionOf(m_tokens.Next(), *declared, memberNames));
                    Expect(TokenKind::CloseBracket);
                }
                if (member.dimensions.empty()) Fail(DXFILEERR_PARSEERROR);
            }
            Expect(TokenKind::Semicolon);
            declared->members.push_back(std::move(member));
            memberNames.push_back(name);
        }
        std::string name = declared->name;
        m_templates[name] = std::move(declared);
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

    std::unique_ptr<DataObject> ReadObject(std::string_view templateName, int depth)
    {
        if (depth > MaxNesting) Fail(DXFILEERR_BADOBJECT);
        auto found = m_templates.find(templateName);
        if (found == m_templates.end()) Fail(DXFILEERR_NOTEMPLATE);
        auto object = std::make_unique<DataObject>();
        object->type = found->second;
        if (m_tokens.Peek().kind == TokenKind::Name) {
            object->name = m_tokens.Next().text;
            object->named = true;
        }
        Expect(TokenKind::OpenBrace);
        if (m_tokens.Peek().kind == TokenKind::Guid) object->id = m_tokens.Next().guid;
        FillStructure(*object->type, *object);
        for (;;) {
            Token token = m_tokens.Next();
            switch (token.kind) {
            case TokenKind::CloseBrace: return object;
            case TokenKind::Comma:
            case TokenKind::Semicolon: break;
            case TokenKind::OpenBrace: object->children.push_back(ReadReference()); break;
            case TokenKind::Name: {
                Child child;
                child.object = ReadObject(token.text, depth + 1);
                object->children.push_back(std::move(child));
                break;
            }
            default: Fail(DXFILEERR_PARSEERROR);
            }
        }
    }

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
        for (std::size_t i = 0; i < structure.members.size(); ++i) {
            const Member& member = structure.members[i];
            std::uint64_t count = 1;
            for (const Dimension& dimension : member.dimensions) {
                count *= dimension.member >= 0 ? scalars[dimension.member] : dimension.fixed;
                // Every value takes at least one byte of the file: a larger count is damage.
                if (count > m_byteCount) Fail(DXFILEERR_BADARRAYSIZE);
            }
            if (member.primitive == PrimitiveType::None) {
                for (std::uint64_t k = 0; k < count; ++k) FillStructure(*member.structure, object);
            } else {
                for (std::uint64_t k = 0; k < count; ++k) {
                    std::uint32_t value = WriteValue(member.primitive, object);
                    if (member.dimensions.empty()) scalars[i] = value;
                }
            }
        }
    }

    template <class T>
    static void Append(DataObject& object, T value)
    {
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
            if (token.kind != TokenKind::String) Fail(token.kind == TokenKind::Integer || token.kind == TokenKind::Real
                                                          ? DXFILEERR_PARSEERROR
                                                          : DXFILEERR_BADARRAYSIZE);
            const char* text = m_document.strings.emplace_back(token.text).c_str();
            Append(object, text);
            return 0;
        }
        if (token.kind == TokenKind::String) Fail(DXFILEERR_PARSEERROR);
        if (token.kind != TokenKind::Integer && token.kind != TokenKind::Real) Fail(DXFILEERR_BADARRAYSIZE);
        std::int64_t integer = token.kind == TokenKind::Integer ? token.integer : static_cast<std::int64_t>(token.real);
        switch (type) {
        case PrimitiveType::Word:
        case PrimitiveType::Sword: Append(object, static_cast<std::uint16_t>(integer)); break;
        case PrimitiveType::Dword:
        case PrimitiveType::Sdword: Append(object, static_cast<std::uint32_t>(integer)); break;
        case PrimitiveType::Char:
        case PrimitiveType::Uchar: Append(object, static_cast<std::uint8_t>(integer)); break;
        case PrimitiveType::Ulonglong: Append(object, static_cast<std::uint64_t>(integer)); break;
        case PrimitiveType::Float: Append(object, static_cast<float>(token.real)); break;
        case PrimitiveType::Double: Append(object, token.real); break;
        default: Fail(DXFILEERR_PARSEERROR);
        }
        return static_cast<std::uint32_t>(integer);
    }

    TokenStream<Lexer> m_tokens;
    std::size_t m_byteCount;
    TemplateRegistry& m_templates;
    Document& m_document;
};

void IndexNames(const DataObject& object, std::unordered_map<std::string_view, const DataObject*>& names)
{
    if (object.named) names.emplace(object.name, &object);
    for (const Child& child : object.children)
        if (child.object) IndexNames(*child.object, names);
}

const DataObject* FindById(const DataObject& object, const Com::GUID& id)
{
    if (object.id == id) return &object;
    for (const Child& child : object.children)
        if (child.object)
            if (const DataObject* found = FindById(*child.object, id)) return found;
    return nullptr;
}

void ResolveReferences(DataObject& object, const Document& document,
                       const std::unordered_map<std::string_view, const DataObject*>& names)
{
    for (Child& child : object.children) {
        if (child.object) {
            ResolveReferences(*child.object, document, names);
            continue;
        }
        if (!child.referenceName.empty()) {
            auto found = names.find(child.referenceName);
            if (found != names.end()) child.target = found->second;
        } else {
            for (const auto& top : document.objects)
                if ((child.target = FindById(*top, child.referenceId))) break;
        }
        if (!child.target) Fail(DXFILEERR_BADDATAREFERENCE);
    }
}

} // namespace

std::unique_ptr<Document> ReadXFile(std::string_view bytes, TemplateRegistry& templates, bool templatesOnly)
{
    if (bytes.size() < 16 || bytes.substr(0, 4) != "xof ") Fail(DXFILEERR_BADFILETYPE);
    if (bytes.substr(4, 2) != "03") Fail(DXFILEERR_BADFILEVERSION);
    std::string_view format = bytes.substr(8, 4);
    std::string_view floatSize = bytes.substr(12, 4);
    if (format == "tzip" || format == "bzip") Fail(DXFILEERR_BADFILECOMPRESSIONTYPE);
    if (format != "txt " && format != "bin ") Fail(DXFILEERR_BADFILETYPE);
    if (floatSize != "0032" && floatSize != "0064") Fail(DXFILEERR_BADFILEFLOATSIZE);

    auto document = std::make_unique<Document>();
    std::string_view body = bytes.substr(16);
    if (format == "txt ") {
        Parser<TextLexer> parser(TextLexer(body), body.size(), templates, *document);
        parser.ReadAll(templatesOnly);
    } else {
        Parser<BinaryLexer> parser(BinaryLexer(body, floatSize == "0064"), body.size(), templates, *document);
        parser.ReadAll(templatesOnly);
    }
    std::unordered_map<std::string_view, const DataObject*> names;
    for (const auto& object : document->objects) IndexNames(*object, names);
    for (const auto& object : document->objects) ResolveReferences(*object, *document, names);
    return document;
}

} // namespace XFile
