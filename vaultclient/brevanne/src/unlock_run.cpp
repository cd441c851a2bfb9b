#include "unlock_run.h"

#include "card_values.h"
#include "local_copy.h"

#include "brevanne/api/ids.h"
#include "brevanne/api/interfaces.h"
#include "com/ccom_bstr.h"
#include "bellquist/menu_info.h"
#include "common/com_errors.h"
#include "common/error_catalogue.h"
#include "common/error_codes.h"
#include "oxnvault/vault_time.h"
#include "oxnvault/view_copy.h"
#include "vaultdb/archive.h"
#include "vaultdb/history.h"
#include "vaultdb/locks.h"
#include "vaultdb/schema.h"
#include "vaultdb/transaction.h"
#include "vennacle/database_failure.h"
#include "vennacle/sp_query.h"
#include "vennacle/user_rights.h"
#include "winapi/path_mapping.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace brevanne {

using namespace BrevanneLib;
using vennacle::CheckDatabase;
using vennacle::SpQuery;

namespace {

// The text of a local copy that is refused: a symbolic link, or no regular
// file below the view folder.
std::u16string RefusedCopyText() {
    return ErrorText(E_FVC_CANT_OPEN_LOCAL_FILE) +
           u" It is a symbolic link, or no regular file below the view folder, and is not read.";
}

}  // namespace

UnlockRun::UnlockRun(vaultdb::Database& database, const UnlockWorker& worker, bool undo, const std::u16string& comment,
                     IUnlockOpCallback* callback, std::vector<UnlockLinkChange> linkChanges)
    : database_(database),
      worker_(worker),
      undo_(undo),
      comment_(comment),
      callback_(callback),
      linkChanges_(std::move(linkChanges)) {}

HRESULT UnlockRun::Run(const std::vector<PlannedGroup>& groups) {
    const LONG total = CountDocuments(groups);
    if (callback_) {
        const HRESULT hr = callback_->Start(0, total);
        if (hr == E_OXN_CANCELLED_BY_USER) return hr;
        if (FAILED(hr)) gvRaiseFailedCall(hr, u"The progress of the run could not be shown.");
    }
    for (const PlannedGroup& group : groups)
        if (!RunGroup(group)) break;
    if (cancelled_) return E_OXN_CANCELLED_BY_USER;
    if (callback_) {
        const HRESULT hr = callback_->Reset(changed_, total - changed_, total);
        if (FAILED(hr)) gvRaiseFailedCall(hr, u"The progress of the run could not be shown.");
    }
    if (problems_.empty() && endedMeanwhile_.empty()) return S_OK;
    std::u16string text;
    if (!problems_.empty()) {
        text = undo_ ? u"Some check-outs could not be undone; those files stay checked out:"
                     : u"Some files could not be checked in; they stay checked out:";
        for (const std::u16string& problem : problems_) text += u"\n" + problem;
    }
    if (!endedMeanwhile_.empty()) {
        if (!text.empty()) text += u"\n\n";
        text +=
            u"The check-out of some files was ended meanwhile by another check-in or undo; this run left them "
            u"as that one did:";
        for (const std::u16string& path : endedMeanwhile_) text += u"\n" + path;
    }
    // Refused by the rights alone: the refusal is the result.
    const bool onlyDenied = endedMeanwhile_.empty() && denied_ == problems_.size();
    gvRaiseComError(onlyDenied ? E_OXN_PERMISSION_DENIED : E_OXN_LOCK_ERRORS, text.c_str());
}

bool UnlockRun::RunGroup(const PlannedGroup& group) {
    const PlannedDocument& head = group.head;
    if (head.docType != vaultdb::kObjectItem) return WorkOn(head, nullptr) != Outcome::kStop;

    // An item has no file of its own: its check-out decides which of its
    // files come along, and ends after them.
    bool covers = false;
    if (head.lock == LockPlace::kNone) {
        if (!PassOver()) return false;
    } else {
        if (!Announce(head)) return false;
        covers = true;
        if (!Allowed(head)) {
            covers = false;
        } else if (head.lock == LockPlace::kElsewhere) {
            const LONG reply = AskLockedElsewhere(head);
            if (reply == kReplySkipFile)
                covers = false;
            else if (reply != kReplyGoOn)
                return Stop();
        }
    }
    bool behind = false;
    for (const PlannedDocument& file : group.files) {
        const Outcome outcome = WorkOn(file, covers ? &head : nullptr);
        if (outcome == Outcome::kStop) return false;
        // A file that only the item's check-out covered and that stays as it
        // was keeps the item checked out.
        if (file.lock == LockPlace::kNone && (outcome == Outcome::kSkipped || outcome == Outcome::kProblem))
            behind = true;
    }
    if (covers && !behind) EndItemCheckOut(head);
    return true;
}

UnlockRun::Outcome UnlockRun::WorkOn(const PlannedDocument& document, const PlannedDocument* cover) {
    if (document.lock == LockPlace::kNone && !cover) return PassOver() ? Outcome::kUnchanged : Outcome::kStop;
    if (!Announce(document)) return Outcome::kStop;
    if (!Allowed(document)) return Outcome::kProblem;
    if (document.lock == LockPlace::kElsewhere) {
        const LONG reply = AskLockedElsewhere(document);
        if (reply == kReplySkipFile) return Outcome::kSkipped;
        if (reply != kReplyGoOn) return Stopped();
    }
    const Outcome outcome = undo_ ? UndoCheckOut(document, cover) : CheckIn(document, cover);
    if (outcome == Outcome::kChanged) ++changed_;
    return outcome;
}

bool UnlockRun::Allowed(const PlannedDocument& document) {
    const bool othersCheckOut = document.lockUserId != 0 && document.lockUserId != worker_.userId;
    // Undoing one's own check-out changes nothing in the vault but the lock.
    if (undo_ && !othersCheckOut) return true;
    const bool allowed = (vennacle::UserRightsOn(database_, worker_.userId, document.docType, document.id) &
                          BellquistLib::UserRight_Write) == BellquistLib::UserRight_Write &&
                         (!othersCheckOut || vennacle::HoldsSystemRight(database_, worker_.userId,
                                                                        BellquistLib::kSystemRightCheckInForOthers));
    if (!allowed) {
        Problem(document, vennacle::PermissionDeniedText());
        ++denied_;
    }
    return allowed;
}

UnlockRun::Outcome UnlockRun::CheckIn(const PlannedDocument& document, const PlannedDocument* cover) {
    const bool ownLock = document.lock != LockPlace::kNone;
    LocalCopy local = ExamineLocalCopy(database_, worker_.viewPath, document);
    bool newVersion = false;
    std::vector<ClearedValue> cleared;
    switch (local.state) {
    case LocalCopy::State::kMissing:
    case LocalCopy::State::kSame:
        break;
    case LocalCopy::State::kRefused:
        return Problem(document, RefusedCopyText());
    case LocalCopy::State::kUnreadable:
    case LocalCopy::State::kEmpty: {
        // Unlocked as it is in the vault, or left checked out. A copy that
        // cannot be read says why, in the system's words.
        const std::u16string reason =
            local.state == LocalCopy::State::kUnreadable ? ErrorText(local.failure) : std::u16string();
        const UnlockQuestionDetail unreadable{kQuestionUnknownFormat, 0, reason.c_str(), u""};
        const LONG reply =
            Ask(kQuestionUnknownFormat, document, local.state == LocalCopy::State::kUnreadable ? &unreadable : nullptr);
        if (reply == kReplySkipFile) return Outcome::kSkipped;
        if (reply != kReplyGoOn) return Stopped();
        break;
    }
    case LocalCopy::State::kChanged:
        newVersion = true;
        for (const CardQuestion& question : ReadCardQuestions(database_, document.id, document.latestVersion)) {
            UnlockQuestionDetail detail{question.kind, 0, question.configuration.c_str(), question.variable.c_str()};
            const LONG reply = Ask(question.kind, document, &detail);
            if (question.kind == kQuestionDuplicatedUnique && reply == kReplyClearValue)
                cleared.push_back({question.configurationId, question.variableId});
            else if (reply != kReplyGoOn)
                return Stopped();
        }
        break;
    }
    if (!newVersion && !ownLock) return Outcome::kUnchanged;

    // The lock is read again and the version written under one write lock:
    // of two check-ins of one document at once, one stores it, and the other
    // finds the check-out it read ended.
    vaultdb::Transaction transaction(database_);
    CheckDatabase(database_, transaction.Begin());
    if (const auto gone = GoneMeanwhile(document, cover)) return *gone;
    SpQuery latest(database_, "SELECT latest_version FROM documents WHERE id = ?");
    latest.Bind(int32_t{document.id});
    LONG version = latest.Next() ? latest.Int(0) : 0;
    latest.Reset();
    // A version stored since the plan was read (by another check-in under
    // the same check-out) that holds this copy already needs no second one.
    if (newVersion && version != document.latestVersion && SameAsStored(database_, local, document.id, version))
        newVersion = false;
    if (newVersion) {
        const LONG previous = version;
        version = previous + 1;
        if (::lseek(local.fd.Get(), 0, SEEK_SET) != 0) return Problem(document, u"its local copy could not be read");
        const vaultdb::NewDocumentVersion stored{document.id, version, local.modifiedUtc, comment_, worker_.userId};
        if (FAILED(vaultdb::StoreDocumentVersionFrom(database_, stored, local.fd.Get())))
            return Problem(document, u"its new version could not be stored in the archive");
        // The new version carries on the document's state, the revision and
        // the card values of the one before.
        SpQuery carry(database_,
                      "UPDATE document_versions SET state_id = (SELECT state_id FROM documents WHERE id = ?1), "
                      "revision = COALESCE((SELECT revision FROM document_versions WHERE document_id = ?1 AND "
                      "version = ?2), '') WHERE document_id = ?1 AND version = ?3");
        carry.Bind(int32_t{document.id}).Bind(int32_t{previous}).Bind(int32_t{version});
        carry.Run();
        if (previous > 0) CarryCardValues(database_, document.id, previous, version, cleared);
        SpQuery update(database_, "UPDATE documents SET latest_version = ? WHERE id = ?");
        update.Bind(int32_t{version}).Bind(int32_t{document.id});
        update.Run();
        // A dynamic link follows its file.
        SpQuery links(database_,
                      "UPDATE links SET attached_version = ? WHERE child_type = 6 AND child_id = ? AND link_type = 1");
        links.Bind(int32_t{version}).Bind(int32_t{document.id});
        links.Run();
    } else if (!ownLock) {
        return Outcome::kUnchanged;
    }
    EndLockAndRecord(document, version);
    CheckDatabase(database_, transaction.Commit());
    return Outcome::kChanged;
}

UnlockRun::Outcome UnlockRun::UndoCheckOut(const PlannedDocument& document, const PlannedDocument* cover) {
    vaultdb::Transaction transaction(database_);
    CheckDatabase(database_, transaction.Begin());
    if (const auto gone = GoneMeanwhile(document, cover)) return *gone;
    const std::u16string path = PathOf(document);
    bool restored = false;
    if (document.latestVersion > 0 && document.hasContents) {
        // Placed before the check-out ends: a failed copy leaves it checked out.
        std::u16string message;
        const oxnvault::StoredVersion version{document.id, document.docType, document.latestVersion,
                                              document.modifiedUtc, true};
        if (FAILED(oxnvault::CopyVersionToView(database_, version, worker_.viewPath, path, message)))
            return Problem(document, message);
        restored = true;
    } else {
        struct stat status {};
        if (::stat(winapi::ToPosixPath(path).c_str(), &status) == 0)
            return Problem(document, u"the vault holds no contents to restore its local copy from");
    }
    if (document.lock == LockPlace::kNone) return restored ? Outcome::kChanged : Outcome::kUnchanged;
    EndLockAndRecord(document, document.latestVersion);
    CheckDatabase(database_, transaction.Commit());
    return Outcome::kChanged;
}

std::optional<UnlockRun::Outcome> UnlockRun::GoneMeanwhile(const PlannedDocument& document,
                                                           const PlannedDocument* cover) {
    switch (LockNow(document, cover)) {
    case LockCheck::kUnchanged:
        return std::nullopt;
    case LockCheck::kEnded:
        return EndedMeanwhile(document, cover);
    case LockCheck::kChanged:
        return Problem(document, u"its check-out changed meanwhile");
    }
    return std::nullopt;
}

void UnlockRun::EndItemCheckOut(const PlannedDocument& item) {
    vaultdb::Transaction transaction(database_);
    CheckDatabase(database_, transaction.Begin());
    if (GoneMeanwhile(item, nullptr)) return;
    if (!undo_) {
        // The item's links change with its check-in or not at all: the
        // transaction's end rolls back what was written.
        if (const std::u16string reason = WriteLinkChanges(item); !reason.empty()) {
            Problem(item, reason);
            return;
        }
    }
    EndLockAndRecord(item, item.latestVersion);
    CheckDatabase(database_, transaction.Commit());
    ++changed_;
}

std::u16string UnlockRun::WriteLinkChanges(const PlannedDocument& item) {
    // Removals first, then the links that become static, the dynamic one
    // last: a dynamic link moved from one file to another never meets the
    // old one still dynamic.
    std::vector<const UnlockLinkChange*> ordered;
    for (const UnlockLinkChange& change : linkChanges_)
        if (change.itemId == item.id) ordered.push_back(&change);
    if (ordered.empty()) return {};
    auto rank = [](const UnlockLinkChange* change) {
        if (change->linkOperation == vaultdb::kLinkOpRemove) return 0;
        return change->linkType == vaultdb::kLinkDynamic ? 2 : 1;
    };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const UnlockLinkChange* a, const UnlockLinkChange* b) { return rank(a) < rank(b); });

    for (const UnlockLinkChange* change : ordered) {
        const int32_t childType = change->childType;
        const int32_t childId = change->childId;
        const int32_t configId = change->childConfigId;
        if (change->linkOperation == vaultdb::kLinkOpRemove) {
            SpQuery remove(database_,
                           "DELETE FROM links WHERE parent_id = ? AND child_type = ? AND child_id = ? AND "
                           "child_config_id = ?");
            remove.Bind(int32_t{item.id}).Bind(childType).Bind(childId).Bind(configId);
            remove.Run();
            continue;
        }
        if (change->linkOperation != vaultdb::kLinkOpNew && change->linkOperation != vaultdb::kLinkOpSwitch)
            return ErrorText(E_ITEM_INVALID_LINK_OPERATION);
        const bool fileLink = change->linkType == vaultdb::kLinkDynamic || change->linkType == vaultdb::kLinkStatic;
        const bool validKind = childType == vaultdb::kObjectFile
                                   ? fileLink
                                   : (childType == vaultdb::kObjectItem || childType == vaultdb::kObjectBom) &&
                                         change->linkType == vaultdb::kLinkBom;
        if (!validKind) return ErrorText(E_ITEM_INVALID_LINK_TYPE);
        if (childType == vaultdb::kObjectItem && childId == item.id) return ErrorText(E_ITEM_INVALID_LINK_TYPE);

        // The child as the vault has it now: its latest version is the one
        // a new link attaches.
        SpQuery child(database_, childType == vaultdb::kObjectBom
                                     ? "SELECT b.latest_version FROM boms b JOIN documents d ON d.id = b.document_id "
                                       "WHERE b.id = ? AND d.deleted = 0"
                                     : "SELECT latest_version FROM documents WHERE id = ? AND doc_type = ? AND "
                                       "deleted = 0");
        child.Bind(childId);
        if (childType != vaultdb::kObjectBom) child.Bind(childType);
        if (!child.Next()) return u"one of its new links names an object the vault no longer has";
        const int32_t latest = child.Int(0);
        child.Reset();

        if (change->linkType == vaultdb::kLinkDynamic) {
            SpQuery other(database_,
                          "SELECT 1 FROM links WHERE parent_id = ? AND link_type = 1 AND NOT (child_type = ? AND "
                          "child_id = ? AND child_config_id = ?)");
            other.Bind(int32_t{item.id}).Bind(childType).Bind(childId).Bind(configId);
            if (other.Next()) return ErrorText(E_ITEM_MANY_DYN_LINKS);
        }
        SpQuery present(database_,
                        "SELECT 1 FROM links WHERE parent_id = ? AND child_type = ? AND child_id = ? AND "
                        "child_config_id = ?");
        present.Bind(int32_t{item.id}).Bind(childType).Bind(childId).Bind(configId);
        if (present.Next()) {
            present.Reset();
            SpQuery update(database_,
                           "UPDATE links SET link_type = ?, link_operation = 1 WHERE parent_id = ? AND "
                           "child_type = ? AND child_id = ? AND child_config_id = ?");
            update.Bind(int32_t{change->linkType}).Bind(int32_t{item.id}).Bind(childType).Bind(childId).Bind(configId);
            update.Run();
        } else {
            present.Reset();
            SpQuery insert(database_,
                           "INSERT INTO links (parent_id, child_type, child_id, child_config_id, link_type, "
                           "link_operation, attached_version) VALUES (?, ?, ?, ?, ?, 1, ?)");
            insert.Bind(int32_t{item.id}).Bind(childType).Bind(childId).Bind(configId);
            insert.Bind(int32_t{change->linkType}).Bind(latest);
            insert.Run();
        }
    }
    return {};
}

bool UnlockRun::Announce(const PlannedDocument& document) {
    if (!callback_) return true;
    CComBSTR path(PathOf(document).c_str());
    const HRESULT hr = callback_->NextFile(path);
    if (hr == E_OXN_CANCELLED_BY_USER) return Stop();
    if (FAILED(hr)) gvRaiseFailedCall(hr, u"The progress of the run failed.");
    return true;
}

bool UnlockRun::PassOver() {
    if (!callback_) return true;
    const HRESULT hr = callback_->Step();
    if (hr == E_OXN_CANCELLED_BY_USER) return Stop();
    if (FAILED(hr)) gvRaiseFailedCall(hr, u"The progress of the run failed.");
    return true;
}

bool UnlockRun::Stop() {
    cancelled_ = true;
    return false;
}

UnlockRun::Outcome UnlockRun::Stopped() {
    cancelled_ = true;
    return Outcome::kStop;
}

LONG UnlockRun::Ask(LONG kind, const PlannedDocument& document, const UnlockQuestionDetail* detail) {
    if (!callback_) {
        // Silent: nothing is taken over from elsewhere, nothing unreadable
        // unlocked; card values stay as they are.
        return kind == kQuestionDuplicatedUnique || kind == kQuestionMandatoryMissing ? kReplyGoOn : kReplySkipFile;
    }
    CComBSTR path(PathOf(document).c_str());
    UnlockQuestionDetail asked{};
    if (detail) asked = *detail;
    LONG reply = kReplyCancel;
    const HRESULT hr =
        callback_->Question(kind, document.id, document.latestVersion, path, detail ? &asked : nullptr, &reply);
    if (FAILED(hr)) gvRaiseFailedCall(hr, u"The question of the run could not be asked.");
    return reply;
}

LONG UnlockRun::AskLockedElsewhere(const PlannedDocument& document) {
    const LONG kind = undo_ ? kQuestionElsewhereUndo : kQuestionOtherUserCheckIn;
    UnlockQuestionDetail detail{kind, 0, document.lockUserName.c_str(), document.lockComputer.c_str()};
    return Ask(kind, document, &detail);
}

UnlockRun::LockCheck UnlockRun::LockNow(const PlannedDocument& document, const PlannedDocument* cover) {
    vaultdb::DocumentLock lock;
    const HRESULT hr = vaultdb::ReadDocumentLock(database_, document.id, lock);
    CheckDatabase(database_, hr);
    if (document.lockUserId != 0) {
        if (hr != S_OK) return LockCheck::kEnded;
        return lock.HeldBy(document.lockUserId, document.lockViewGuid) ? LockCheck::kUnchanged : LockCheck::kChanged;
    }
    // Not checked out of its own when the plan was read: checked out since,
    // or covered by its item's check-out, which must still hold.
    if (hr == S_OK) return LockCheck::kChanged;
    return cover ? LockNow(*cover, nullptr) : LockCheck::kUnchanged;
}

UnlockRun::Outcome UnlockRun::EndedMeanwhile(const PlannedDocument& document, const PlannedDocument* cover) {
    // A file covered by its item is named with the item, whose check-out
    // ended.
    if (!cover) endedMeanwhile_.push_back(PathOf(document));
    return Outcome::kEnded;
}

void UnlockRun::EndLockAndRecord(const PlannedDocument& document, LONG version) {
    if (document.lock != LockPlace::kNone) {
        SpQuery unlock(database_, "DELETE FROM locks WHERE document_id = ?");
        unlock.Bind(int32_t{document.id});
        unlock.Run();
    }
    CheckDatabase(database_,
                  vaultdb::WriteHistoryRow(database_,
                                           {.action = undo_ ? vaultdb::kHistoryUndoCheckOut : vaultdb::kHistoryCheckIn,
                                            .objectType = document.docType,
                                            .objectId = document.id,
                                            .version = version,
                                            .userId = worker_.userId,
                                            .timeUtc = oxnvault::NowUtcDate(),
                                            .comment = undo_ ? std::u16string_view() : std::u16string_view(comment_)}));
}

UnlockRun::Outcome UnlockRun::Problem(const PlannedDocument& document, const std::u16string& reason) {
    problems_.push_back(PathOf(document) + u": " + reason);
    return Outcome::kProblem;
}

std::u16string UnlockRun::PathOf(const PlannedDocument& document) const {
    return oxnvault::ViewFilePath(worker_.viewPath, document.folderPath, document.name);
}

}  // namespace brevanne
