/*
 * Builds terms, interns atom texts, and turns terms into text or into instantiated copies.
 * Printing and instantiation both walk a term through its bindings, with two limits: a per-path
 * depth cap and a shared work budget. These limits stop the walk on a cyclic binding. Number
 * constants also have interned printed texts, so they can be indexed next to atoms.
 */
#include "CarLogic/LogicEngine/Term.h"

#include "CarLogic/LogicEngine/BindingTable.h"
#include "CarLogic/LogicEngine/Number.h"
#include "CarLogic/LogicEngine/SignatureTable.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <typeinfo>
#include <unordered_set>

namespace CarLogic::LogicEngine {

CConstant::CConstant(float number) : ITerm(TermConstant), isNumber_(1)
{
    value_.number = number;
}

namespace {

// Every atom text of the process, once. Rule files and the built-ins' fixed words make a small
// set; texts are never removed, and the set's nodes do not move.
const char* InternedText(const char* text, std::size_t length)
{
    // Nodes of an unordered_set survive rehashing, and entries are never erased, so each returned
    // c_str pointer stays valid for the life of the process.
    static std::unordered_set<std::string> texts;
    // strnlen stops at the first NUL within length. A four-byte text "ab", NUL, "c" therefore
    // interns as "ab".
    return texts.emplace(text, strnlen(text, length)).first->c_str();
}

} // namespace

CConstant::CConstant(const char* text) : CConstant(text, std::strlen(text)) {}

CConstant::CConstant(const char* text, std::size_t length) : ITerm(TermConstant), isNumber_(0)
{
    value_.text = InternedText(text, length);
}

const char* PrintedText(const CConstant& constant)
{
    if (!constant.IsNumber())
        return constant.GetText();
    std::string text = FormatNumber(constant.GetNumber());
    // Interning the printed number gives the same pointer as an atom with that exact text.
    return InternedText(text.c_str(), text.size());
}

CCompoundTerm::CCompoundTerm(const CString& name, std::vector<CSharedPtr<ITerm>> args)
    : ITerm(TermCompound), name_(name), args_(std::move(args)), argCount_(static_cast<int>(args_.size()))
{
    // Looks the signature number up in the process-wide table. The three-argument constructor
    // skips this lookup.
    signatureId_ = CSignatureTable::Instance().GetId(name_, GetArgCount());
}

CCompoundTerm::CCompoundTerm(const CString& name, std::vector<CSharedPtr<ITerm>> args, int signatureId)
    : ITerm(TermCompound),
      name_(name),
      args_(std::move(args)),
      argCount_(static_cast<int>(args_.size())),
      signatureId_(signatureId)
{
}

namespace {

// Addresses print as eight or more upper-case hex digits, without a "0x" of their own.
std::string FormatAddress(const void* address)
{
    char text[32];
    // %08 pads to at least eight digits. A 64-bit address with higher bits set prints wider.
    std::snprintf(text, sizeof text, "%08" PRIXPTR, reinterpret_cast<std::uintptr_t>(address));
    return text;
}

// The run-time class name without its namespaces.
std::string BareClassName(const IBindable& object)
{
    const char* mangled = typeid(object).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, or null with a nonzero status. On failure the
    // mangled name is used, and free(nullptr) is harmless.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    // Keeps what follows the last colon. For example, "A::B::CBus" becomes "CBus".
    std::size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

void AppendText(std::string& text, const ITerm& term, const CBindingTable& bindings, int depth, int& work)
{
    // depth limits one path. work is shared by the whole call and drops once per term visited, so
    // a wide term also stops, even when each of its branches is shallow.
    if (depth > MaxTermDepth || --work < 0) {
        text += "...";
        return;
    }
    switch (term.kind) {
    case TermConstant: {
        const auto& constant = static_cast<const CConstant&>(term);
        if (constant.IsNumber())
            text += FormatNumber(constant.GetNumber());
        else
            text += constant.GetText();
        return;
    }
    case TermVariable:
        // A bound variable prints as its value one level deeper. An unbound one prints its own
        // address, so distinct variables print differently.
        if (const ITerm* value = FollowBindingRaw(&term, bindings))
            AppendText(text, *value, bindings, depth + 1, work);
        else
            text += "Variable@0x" + FormatAddress(&term);
        return;
    case TermCompound: {
        const auto& compound = static_cast<const CCompoundTerm&>(term);
        text += compound.GetName().Std();
        text += '(';
        for (int i = 0; i < compound.GetArgCount(); ++i) {
            if (i > 0)
                text += ", ";
            AppendText(text, *compound.GetArg(i), bindings, depth + 1, work);
        }
        text += ')';
        return;
    }
    default: {
        // Any kind not matched above is treated as an object binder. A null object prints as
        // "(null)" followed by the padded null address.
        const IBindable* object = static_cast<const CObjectBinder&>(term).GetObject().Get();
        text += (object ? BareClassName(*object) : std::string("(null)")) + "@" + FormatAddress(object);
        return;
    }
    }
}

CSharedPtr<ITerm> InstantiateAt(const ITerm& term, const CBindingTable& bindings, int depth, int& work)
{
    // When a limit is reached, the cut-off point becomes a fresh variable rather than a partial
    // copy.
    if (depth > MaxTermDepth || --work < 0)
        return CSharedPtr<ITerm>(new CVariable);
    switch (term.kind) {
    case TermConstant: {
        return CSharedPtr<ITerm>(new CConstant(static_cast<const CConstant&>(term)));
    }
    case TermVariable:
        if (const ITerm* value = FollowBindingRaw(&term, bindings))
            return InstantiateAt(*value, bindings, depth + 1, work);
        return CSharedPtr<ITerm>(new CVariable);
    case TermCompound: {
        const auto& compound = static_cast<const CCompoundTerm&>(term);
        std::vector<CSharedPtr<ITerm>> args;
        args.reserve(compound.GetArgs().size());
        for (const CSharedPtr<ITerm>& arg : compound.GetArgs())
            args.push_back(InstantiateAt(*arg, bindings, depth + 1, work));
        // The existing signature number is passed on, which avoids a table lookup for each copied
        // compound.
        return CSharedPtr<ITerm>(new CCompoundTerm(compound.GetName(), std::move(args), compound.GetSignatureId()));
    }
    default:
        // The new binder holds the same object handle; only the term wrapping it is new.
        return CSharedPtr<ITerm>(new CObjectBinder(static_cast<const CObjectBinder&>(term).GetObject()));
    }
}

} // namespace

CSharedPtr<ITerm> ITerm::Instantiate(const CBindingTable& bindings) const
{
    // Each call starts with a full budget, so one deep instantiation does not limit later ones.
    int work = MaxTermWork;
    return InstantiateAt(*this, bindings, 0, work);
}

CString ITerm::ToString(const CBindingTable& bindings) const
{
    std::string text;
    int work = MaxTermWork;
    AppendText(text, *this, bindings, 0, work);
    return CString(std::move(text));
}

} // namespace CarLogic::LogicEngine
