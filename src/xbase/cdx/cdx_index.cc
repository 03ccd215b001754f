#include "xbase/cdx/cdx_index.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "xbase/cdx/cdx_builder.h"
#include "xbase/cdx/cdx_error.h"
#include "xbase/core/text.h"

namespace morvento::xbase {

using namespace cdx;

namespace {

constexpr CdxKeyFormat kDirectoryFormat{kTagNameLength, kCharacterPad};
constexpr int kMaxDepth = 32;

std::string DirectoryKey(std::string_view name) {
  return EncodeCharacterKey(Upper(std::string(name)), kTagNameLength);
}

}  // namespace

CdxIndex::CdxIndex(std::unique_ptr<platform::File> file, Options options)
    : file_(std::move(file)), options_(options), pager_(*file_) {}

std::unique_ptr<CdxIndex> CdxIndex::Open(std::unique_ptr<platform::File> file, Options options) {
  std::unique_ptr<CdxIndex> index(new CdxIndex(std::move(file), options));
  Access access = index->Lock(CdxLockKind::kRead);
  index->Reload();
  return index;
}

std::unique_ptr<CdxIndex> CdxIndex::Create(std::unique_ptr<platform::File> file, Options options) {
  std::unique_ptr<CdxIndex> index(new CdxIndex(std::move(file), options));
  {
    Access access = index->Lock(CdxLockKind::kWrite);
    CdxHeader header = CdxHeader::ForNewDirectory();
    index->pager_.WriteHeader(0, header.Encode());
    header.set_root(BuildTree(index->pager_, kDirectoryFormat, {}));
    index->pager_.WriteHeader(0, header.Encode());
    index->Reload();
    index->MarkChanged();
    access.Publish();
  }
  return index;
}

std::uint32_t CdxIndex::ReadCounter() {
  std::uint8_t bytes[4];
  pager_.ReadHeader(kHeaderChangeCounter, bytes);
  return GetU32Be(bytes);
}

CdxIndex::Access::Access(CdxIndex& index, CdxLockKind kind) : index_(&index), kind_(kind) {
  if (index.options_.shared) {
    CdxLockRequest request{kind, index.options_.lock_slot, false, index.options_.lock_wait};
    if (kind == CdxLockKind::kRead) {
      request.reader_checks_writer = ++index.read_turns_ % kCdxReaderTurnsPerWriterCheck == 0;
    }
    lock_ = CdxLock(*index.file_, request);
  }
  if (index.directory_ && index.options_.shared && index.ReadCounter() != index.counter_) {
    index.Reload();
  }
  index.changed_ = false;
  if (kind == CdxLockKind::kWrite) index.AnnounceBeforeFirstWrite();
}

void CdxIndex::Access::Publish() {
  if (index_ == nullptr || kind_ != CdxLockKind::kWrite || !index_->changed_) return;
  // The counter moves once per change, before the lock goes, so that no reader acts on stale
  // pages: at the change's first write, or here for a change that has written nothing yet.
  index_->pager_.BeforeNextWrite(nullptr);
  if (!index_->announced_) index_->WriteCounter(index_->counter_ + 1);
  index_->changed_ = false;
  index_->AnnounceBeforeFirstWrite();  // a later change of this access announces itself too
}

CdxIndex::Access::~Access() {
  try {
    Publish();
  } catch (...) {
    // Only a change that already failed gets here with its counter unwritten, and that
    // failure is the one its caller reports; a destructor cannot report a second.
  }
  if (index_ != nullptr && kind_ == CdxLockKind::kWrite) index_->pager_.BeforeNextWrite(nullptr);
}

void CdxIndex::AnnounceBeforeFirstWrite() {
  announced_ = false;
  if (!options_.shared || !directory_) return;
  // A writer that dies between its first page and the end of its change never publishes: the
  // counter moved before that first page is what makes the others drop the pages they decoded
  // earlier instead of writing them back over this change.
  pager_.BeforeNextWrite([this] {
    WriteCounter(counter_ + 1);
    announced_ = true;
  });
}

void CdxIndex::WriteCounter(std::uint32_t counter) {
  // Ours moves first: should the write fail, it no longer matches the file's, and our next
  // access reloads.
  counter_ = counter;
  std::uint8_t bytes[4];
  PutU32Be(bytes, counter_);
  pager_.WriteHeader(kHeaderChangeCounter, bytes);
}

void CdxIndex::Reload() {
  std::array<std::uint8_t, kHeaderSize> bytes;
  pager_.ReadHeader(0, bytes);
  const CdxHeader file_header = CdxHeader::Decode(bytes, name(), 0);
  counter_ = file_header.change_counter();
  ++generation_;
  directory_ = std::make_unique<CdxTree>(pager_, 0, file_header.root(), kDirectoryFormat);
  std::vector<std::unique_ptr<CdxTag>> tags;
  std::set<std::uint32_t> seen;
  for (CdxPosition at = directory_->First(); at.valid(); at = directory_->Next(at)) {
    const CdxEntry& entry = directory_->At(at);
    const std::uint32_t offset = entry.record;
    const std::string tag_name = RTrim(entry.key);
    if (offset % kPageSize != 0 || offset < kHeaderSize || !seen.insert(offset).second) {
      throw CdxCorruption(name(), offset, "tag header offset of " + tag_name);
    }
    pager_.ReadHeader(offset, bytes);
    CdxHeader header = CdxHeader::Decode(bytes, name(), offset);
    auto same = std::find_if(tags_.begin(), tags_.end(), [&](const auto& t) {
      return t && t->header_offset() == offset && t->name() == tag_name;
    });
    if (same != tags_.end()) {
      (*same)->Reload(std::move(header));
      tags.push_back(std::move(*same));
    } else {
      tags.push_back(std::make_unique<CdxTag>(tag_name, offset, std::move(header), pager_,
                                              CdxKeyType::kCharacter));
    }
  }
  std::sort(tags.begin(), tags.end(),
            [](const auto& a, const auto& b) { return a->header_offset() < b->header_offset(); });
  tags_ = std::move(tags);
}

CdxTag* CdxIndex::FindTag(std::string_view tag_name) const {
  const std::string wanted = RTrim(Upper(std::string(tag_name)));
  for (const auto& tag : tags_) {
    if (Upper(tag->name()) == wanted) return tag.get();
  }
  return nullptr;
}

CdxTag& CdxIndex::AddTag(const CdxTagDefinition& definition, std::vector<CdxEntry> entries) {
  if (definition.name.empty() || definition.name.size() > kTagNameLength) {
    throw RuntimeError("Invalid tag name", kCdxSubsystem, definition.name);
  }
  if (definition.key_length == 0 || definition.key_length > kMaxKeyLength) {
    throw RuntimeError("Invalid key length", kCdxSubsystem, std::to_string(definition.key_length));
  }
  for (const CdxEntry& e : entries) {
    if (e.key.size() != definition.key_length) {
      throw RuntimeError("Key length does not match the tag", kCdxSubsystem, definition.name);
    }
  }
  DeleteTag(definition.name);
  CdxHeader header =
      CdxHeader::ForNewTag(definition.key_length, definition.key_expression,
                           definition.for_expression, definition.descending, definition.unique);
  // The header takes two adjacent pages: always from the end of the file.
  const std::uint64_t end = (file_->Size() + kPageSize - 1) / kPageSize * kPageSize;
  const auto header_offset = static_cast<std::uint32_t>(end);
  pager_.WriteHeader(header_offset, header.Encode());
  SortEntries(entries, definition.unique);
  const CdxKeyFormat format{definition.key_length, CdxPadByte(definition.key_type)};
  header.set_root(BuildTree(pager_, format, entries));
  pager_.WriteHeader(header_offset, header.Encode());
  directory_->Insert(DirectoryKey(definition.name), header_offset);
  MarkChanged();
  Reload();
  CdxTag* tag = FindTag(definition.name);
  tag->set_key_type(definition.key_type);
  return *tag;
}

void CdxIndex::CollectPages(CdxTree& tree, std::uint32_t offset, int depth,
                            std::unordered_set<std::uint32_t>& seen,
                            std::vector<std::uint32_t>& pages) {
  if (depth > kMaxDepth) throw CdxCorruption(name(), offset, "tree too deep");
  // Freeing a page twice would put it on the free list twice, and two later allocations
  // would hand out the same page.
  if (!seen.insert(offset).second) throw CdxCorruption(name(), offset, "page reached twice");
  const CdxNode node = tree.Node(offset);
  if (!node.leaf()) {
    for (const CdxEntry& e : node.entries) CollectPages(tree, e.child, depth + 1, seen, pages);
  }
  pages.push_back(offset);
}

void CdxIndex::ReleasePages(CdxTree& tree) {
  // The whole tree is walked before the first page is freed, so that a damaged tree frees
  // nothing rather than part of itself.
  std::unordered_set<std::uint32_t> seen;
  std::vector<std::uint32_t> pages;
  CollectPages(tree, tree.root(), 0, seen, pages);
  for (std::uint32_t page : pages) pager_.Release(page);
}

void CdxIndex::RebuildTag(CdxTag& tag, std::vector<CdxEntry> entries) {
  const std::uint16_t key_length = tag.header().key_length();
  for (const CdxEntry& e : entries) {
    if (e.key.size() != key_length) {
      throw RuntimeError("Key length does not match the tag", kCdxSubsystem, tag.name());
    }
  }
  try {
    ReleasePages(tag.tree());
  } catch (const CdxCorruption&) {
    // A damaged tree is what a rebuild repairs: its pages stay unused rather than freed.
  }
  SortEntries(entries, tag.header().unique());
  CdxHeader header = tag.header();
  header.set_root(BuildTree(pager_, tag.tree().format(), entries));
  pager_.WriteHeader(tag.header_offset(), header.Encode());
  MarkChanged();
  Reload();
}

bool CdxIndex::DeleteTag(std::string_view tag_name) {
  CdxTag* tag = FindTag(tag_name);
  if (tag == nullptr) return false;
  const std::uint32_t header_offset = tag->header_offset();
  directory_->Remove(DirectoryKey(tag->name()), header_offset);
  ReleasePages(tag->tree());
  pager_.Release(header_offset);
  pager_.Release(header_offset + kPageSize);
  MarkChanged();
  Reload();
  return true;
}

}  // namespace morvento::xbase
