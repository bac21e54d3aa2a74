// The reference-counted objects of the file interface over a read document.
#include "Platform/COM/RefCounted.h"
#include "Platform/XFile/Document.h"
#include "Platform/XFile/XFile.h"

#include <cstring>

namespace XFile {
namespace {

// Name and identity, which data objects and references to them answer alike.
template <class Interface>
class FileObject : public Com::CRefCounted<Interface> {
public:
    // With a null buffer only *length is set, to the bytes needed: the name and its terminator, or
    // 0 for an unnamed object. A buffer shorter than that gets nothing and the call returns
    // DXFILEERR_BADVALUE. An unnamed object given room gets an empty string.
    HRESULT GetName(char* buffer, std::uint32_t* length) override
    {
        if (!length) return Com::E_POINTER;
        std::uint32_t needed = m_object.named ? static_cast<std::uint32_t>(m_object.name.size() + 1) : 0;
        if (buffer) {
            if (*length < needed) return DXFILEERR_BADVALUE;
            if (needed > 0) std::memcpy(buffer, m_object.name.c_str(), needed);
            else if (*length > 0) buffer[0] = '\0';
        }
        *length = needed;
        return Com::S_OK;
    }
    HRESULT GetId(GUID* id) override
    {
        if (!id) return Com::E_POINTER;
        *id = m_object.id;
        return Com::S_OK;
    }

protected:
    FileObject(std::shared_ptr<const Document> document, const DataObject& object)
        : m_document(std::move(document)), m_object(object)
    {
    }

    // Holding the document keeps m_object valid, since m_object refers into the document's
    // objects.
    std::shared_ptr<const Document> m_document;
    const DataObject& m_object;
};

class FileData final : public FileObject<IDirectXFileData> {
public:
    FileData(std::shared_ptr<const Document> document, const DataObject& object)
        : FileObject(std::move(document), object)
    {
    }

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        return AnswerQuery(iid, object, {Com::IID_IUnknown, IID_IDirectXFileObject, IID_IDirectXFileData});
    }
    HRESULT GetData(const char* member, std::uint32_t* size, void** data) override
    {
        // Only the whole object's packed values are given; asking for one member by name is
        // refused. The pointer leads into the document's bytes and stays valid while any object
        // holding the document lives.
        if (member) return Com::E_NOTIMPL;
        if (!size || !data) return Com::E_POINTER;
        *size = static_cast<std::uint32_t>(m_object.data.size());
        *data = const_cast<unsigned char*>(m_object.data.data());
        return Com::S_OK;
    }
    // Each run counts consecutive values of one primitive type, in the same order as the bytes
    // GetData gives.
    HRESULT GetDataLayout(std::uint32_t* runCount, const DataRun** runs) override
    {
        if (!runCount || !runs) return Com::E_POINTER;
        *runCount = static_cast<std::uint32_t>(m_object.layout.size());
        *runs = m_object.layout.data();
        return Com::S_OK;
    }
    HRESULT GetType(const GUID** type) override
    {
        if (!type) return Com::E_POINTER;
        *type = &m_object.type->id;
        return Com::S_OK;
    }
    HRESULT GetNextObject(IDirectXFileObject** child) override;

private:
    // Cursor over the children, so each FileData hands out its children once, in file order.
    std::size_t m_nextChild = 0;
};

class FileDataReference final : public FileObject<IDirectXFileDataReference> {
public:
    FileDataReference(std::shared_ptr<const Document> document, const DataObject& target)
        : FileObject(std::move(document), target)
    {
    }

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        return AnswerQuery(iid, object, {Com::IID_IUnknown, IID_IDirectXFileObject, IID_IDirectXFileDataReference});
    }
    // A fresh FileData over the target, with its own child cursor starting at the first child.
    HRESULT Resolve(IDirectXFileData** data) override
    {
        if (!data) return Com::E_POINTER;
        *data = new FileData(m_document, m_object);
        return Com::S_OK;
    }
};

HRESULT FileData::GetNextObject(IDirectXFileObject** child)
{
    if (!child) return Com::E_POINTER;
    *child = nullptr;
    if (m_nextChild >= m_object.children.size()) return DXFILEERR_NOMOREOBJECTS;
    const Child& next = m_object.children[m_nextChild++];
    // An embedded child becomes a data object. A reference child, whose target ReadXFile has
    // already resolved, becomes a data reference.
    if (next.object) *child = new FileData(m_document, *next.object);
    else *child = new FileDataReference(m_document, *next.target);
    return Com::S_OK;
}

class EnumObject final : public Com::CRefCounted<IDirectXFileEnumObject> {
public:
    explicit EnumObject(std::shared_ptr<const Document> document) : m_document(std::move(document)) {}

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        return AnswerQuery(iid, object, {Com::IID_IUnknown, IID_IDirectXFileEnumObject});
    }
    HRESULT GetNextDataObject(IDirectXFileData** data) override
    {
        if (!data) return Com::E_POINTER;
        *data = nullptr;
        if (m_next >= m_document->objects.size()) return DXFILEERR_NOMOREOBJECTS;
        *data = new FileData(m_document, m_document->objects[m_next++]);
        return Com::S_OK;
    }

private:
    std::shared_ptr<const Document> m_document;
    std::size_t m_next = 0;
};

class DirectXFile final : public Com::CRefCounted<IDirectXFile> {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        return AnswerQuery(iid, object, {Com::IID_IUnknown, IID_IDirectXFile});
    }

    HRESULT CreateEnumObject(const void* source, DXFILELOADOPTIONS options, IDirectXFileEnumObject** enumerator) override
    {
        if (!source || !enumerator) return Com::E_POINTER;
        *enumerator = nullptr;
        // Only loading from memory is served; any other load option is refused.
        if (options != DXFILELOAD_FROMMEMORY) return DXFILEERR_BADVALUE;
        const auto& memory = *static_cast<const DXFILELOADMEMORY*>(source);
        if (!memory.lpMemory && memory.dSize > 0) return Com::E_POINTER;
        // Templates declared inside the file stay with that file.
        TemplateRegistry local = m_templates;
        // ReadXFile throws ParseFailure on malformed input; its code becomes the result and
        // *enumerator stays null.
        try {
            std::shared_ptr<const Document> document =
                ReadXFile({static_cast<const char*>(memory.lpMemory), memory.dSize}, local, false);
            *enumerator = new EnumObject(document);
            return Com::S_OK;
        } catch (const ParseFailure& failure) {
            return failure.code;
        }
    }

    HRESULT RegisterTemplates(const void* data, std::uint32_t size) override
    {
        if (!data) return Com::E_POINTER;
        try {
            // Templates read here go straight into m_templates and serve every later
            // CreateEnumObject. Those completed before a failure stay registered. A data object in
            // the bytes fails with DXFILEERR_PARSEERROR.
            ReadXFile({static_cast<const char*>(data), size}, m_templates, true);
            return Com::S_OK;
        } catch (const ParseFailure& failure) {
            return failure.code;
        }
    }

private:
    TemplateRegistry m_templates;
};

} // namespace

// Each call makes a separate file object with its own empty template registry, and the caller
// holds its one reference.
HRESULT DirectXFileCreate(IDirectXFile** file)
{
    if (!file) return Com::E_POINTER;
    *file = new DirectXFile;
    return Com::S_OK;
}

} // namespace XFile
