// Version-string parsing and the grid system's hash table.
#include "routeserver/framework/GridClasses.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

bool GridVersionString::Parse(const Quorvustring& text) {
    std::vector<std::string> parts;
    std::string all(text.c_str(), text.length());
    std::size_t from = 0;
    for (std::size_t bar; (bar = all.find('|', from)) != std::string::npos; from = bar + 1)
        parts.push_back(all.substr(from, bar - from));
    parts.push_back(all.substr(from));
    if (parts.size() < 10) return false;
    Quorvustring* fields[] = {&Provider_, &Region_, &Year_, &Quarter_, &SoftwareVersion_, &GridRevision_,
                              &StreetRevision_, &CitiesRevision_, &BackboneRevision_, &Other_};
    for (std::size_t at = 0; at < 10; ++at) *fields[at] = Quorvustring(parts[at].c_str());
    std::string region = parts[1];
    std::size_t dash = region.find('-'), colon = region.find(':');
    mainRegion_ = Quorvustring(region.substr(0, std::min(dash, colon)).c_str());
    subRegion_ = dash == std::string::npos ? Quorvustring()
                                           : Quorvustring(region.substr(dash + 1, colon == std::string::npos
                                                                                      ? std::string::npos
                                                                                      : colon - dash - 1)
                                                              .c_str());
    subRegionId_ = colon == std::string::npos ? Quorvustring() : Quorvustring(region.substr(colon + 1).c_str());
    return true;
}

GridSystemHash::GridSystemHash(std::uint32_t buckets, bool nodesFromAllocator)
    : buckets_(new Node*[buckets ? buckets : 1]()),
      allocator_(nodesFromAllocator ? new Allocator(sizeof(Node), 64) : nullptr),
      bucketCount_(buckets ? buckets : 1) {}

GridSystemHash::~GridSystemHash() {
    Teardown();
    delete allocator_;
    allocator_ = nullptr;
    delete[] buckets_;
    buckets_ = nullptr;
}

bool GridSystemHash::Insert(std::uint32_t key, std::uint32_t value) {
    void* memory = allocator_ ? allocator_->Alloc() : ::operator new(sizeof(Node), std::nothrow);
    if (!memory) return false;
    Node*& bucket = buckets_[key % bucketCount_];
    bucket = new (memory) Node{key, value, bucket};
    ++items_;
    return true;
}

bool GridSystemHash::Find(std::uint32_t key, std::uint32_t& value) const {
    for (Node* node = buckets_[key % bucketCount_]; node; node = node->next) {
        if (node->key == key) {
            value = node->value;
            return true;
        }
    }
    return false;
}

void GridSystemHash::Teardown() {
    for (std::uint32_t at = 0; at < bucketCount_; ++at) {
        for (Node* node = buckets_[at]; node;) {
            Node* next = node->next;
            if (allocator_) allocator_->Free(node);
            else ::operator delete(node);
            node = next;
        }
        buckets_[at] = nullptr;
    }
    items_ = 0;
}
