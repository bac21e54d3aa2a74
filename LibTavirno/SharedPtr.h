#pragma once
// The counted shared handle: an object pointer and a pointer to a separately allocated count.
//
// Ownership is decided when the first handle is made from a raw pointer. Null handles and
// handles made without ownership share one static count per pointee type; it starts at 1
// and every handle gives back what it took, so it never reaches zero and nothing is freed
// through it. Not thread safe: handles live on the simulation thread only.
//
// Making two owning handles from the same raw pointer gives two counts and a double delete:
// make the first handle once and copy it.
#include <cstdint>
#include <type_traits>
#include <utility>

// GCC's optimiser cannot see that the static count never reaches zero and warns of a
// free of a non-heap object on paths that never run.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
#pragma GCC diagnostic ignored "-Wuse-after-free"

// Tag of CSharedPtr's uncounted copy.
struct CUncountedCopy {};

template <class T>
class CSharedPtr {
public:
    CSharedPtr() : object_(nullptr), count_(&staticCount_) { ++*count_; }

    // An owning handle to a non-null pointer gets a fresh count of 1.
    explicit CSharedPtr(T* object, bool owns = true)
        : object_(object), count_(object && owns ? new std::int32_t(1) : TakeStatic()) {}

    // A null handle of this type always shares the static count, so the count is copied as it is.
    CSharedPtr(const CSharedPtr& other) : object_(other.object_), count_(other.count_) { ++*count_; }

    // Moving leaves the source a null handle; the counts stay balanced.
    CSharedPtr(CSharedPtr&& other) noexcept : object_(other.object_), count_(other.count_) {
        other.object_ = nullptr;
        other.count_ = TakeStatic();
    }

    // To a base class or interface implicitly; to a derived or sibling class by a checked
    // cast on the complete object, which gives a null handle when it fails.
    template <class U>
        requires(!std::is_same_v<U, T>)
    explicit(!std::is_convertible_v<U*, T*>) CSharedPtr(const CSharedPtr<U>& other)
        : object_(Convert(other.object_)), count_(object_ ? other.count_ : &staticCount_) {
        ++*count_;
    }

    // object, a view of other's object already cast, sharing other's count.
    template <class U>
    CSharedPtr(const CSharedPtr<U>& other, T* object)
        : object_(object), count_(object ? other.count_ : &staticCount_) {
        ++*count_;
    }

    // A copy that takes no share of the count, for storage that holds many copies of handles
    // kept by one owner that outlives it: such a copy is given up with its storage, never
    // destroyed, and copies made from it take their shares as any other.
    CSharedPtr(const CSharedPtr& other, CUncountedCopy) : object_(other.object_), count_(other.count_) {}

    ~CSharedPtr() { Release(); }

    CSharedPtr& operator=(const CSharedPtr& other) {
        if (object_ == other.object_) {
            return *this;
        }
        Release();
        object_ = other.object_;
        count_ = other.count_;
        ++*count_;
        return *this;
    }

    CSharedPtr& operator=(CSharedPtr&& other) noexcept {
        if (object_ == other.object_) {
            return *this;
        }
        Release();
        object_ = other.object_;
        count_ = other.count_;
        other.object_ = nullptr;
        other.count_ = TakeStatic();
        return *this;
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool IsNull() const { return object_ == nullptr; }

    // The value of the count this handle shares.
    std::int32_t GetCount() const { return *count_; }
    // The static count of this pointee type, which null and non-owning handles share.
    static std::int32_t GetStaticCount() { return staticCount_; }

private:
    template <class U>
    friend class CSharedPtr;

    static std::int32_t* TakeStatic() {
        ++staticCount_;
        return &staticCount_;
    }

    template <class U>
    static T* Convert(U* object) {
        if constexpr (std::is_convertible_v<U*, T*>) {
            return object;
        } else {
            return dynamic_cast<T*>(object);
        }
    }

    // At zero the count goes first, then the object; `delete` reaches the most derived
    // destructor when it is virtual and destroys a type without one as itself.
    void Release() {
        if (--*count_ == 0) {
            delete count_;
            delete object_;
        }
    }

    T* object_;
    std::int32_t* count_;

    static inline std::int32_t staticCount_ = 1;
};

#pragma GCC diagnostic pop
