/*
 * Keeps records in insertion order, each owned by the array and deleted when it is removed or the
 * array goes.
 */
#pragma once
// The base of every record list: owned records in order, deleted with the list.
#include <memory>
#include <vector>

namespace GameData {

template <typename T>
class CGameDataArray {
public:
    int GetSize() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    // The index is not checked: it must lie in 0 to GetSize()-1.
    T* operator[](int index) { return items_[static_cast<std::size_t>(index)].get(); }
    const T* operator[](int index) const { return items_[static_cast<std::size_t>(index)].get(); }
    T* GetAt(int index) { return (*this)[index]; }
    const T* GetAt(int index) const { return (*this)[index]; }
    void Add(std::unique_ptr<T> item) { items_.push_back(std::move(item)); }
    void RemoveAll() { items_.clear(); }

    // Iteration yields the owning pointers, read-only, in insertion order.
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<T>> items_;
};

} // namespace GameData
