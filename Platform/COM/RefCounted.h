#pragma once
// Reference counting for the objects this program hands out through a COM interface.
#include "Platform/COM/Com.h"

#include <atomic>
#include <initializer_list>

namespace Com {

// The object starts with one reference; the last Release deletes it.
template <class Interface>
class CRefCounted : public Interface {
public:
    CRefCounted(const CRefCounted&) = delete;
    CRefCounted& operator=(const CRefCounted&) = delete;

    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    CRefCounted() = default;
    virtual ~CRefCounted() = default;

    // QueryInterface of an object that offers Interface under each of the identities given.
    HRESULT AnswerQuery(const IID& iid, void** object, std::initializer_list<IID> offered)
    {
        if (!object)
            return E_POINTER;
        for (const IID& candidate : offered) {
            if (iid == candidate) {
                *object = static_cast<Interface*>(this);
                AddRef();
                return S_OK;
            }
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

private:
    std::atomic<ULONG> references_{1};
};

} // namespace Com
