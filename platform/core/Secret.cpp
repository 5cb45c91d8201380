// Secrets and the memory credential store.
#include <string.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "core/Env.h"
#include "core/Runtime.h"
#if LECTRA_HAS_SECRET
#include "core/SecretServiceStore.h"
#endif
#include "core/Secret.h"

namespace plat {

// Holds passwords in memory that is overwritten before it is given up, and picks the store that
// keeps them. A Secret can be moved or explicitly cloned, and both ends of a move are wiped.
// CredentialStore::shared makes the process's store on first use and drops it when the singletons
// are reset. The memory store keeps clones and hands out clones, so no caller holds a reference
// into its map.
Secret::Secret(std::string_view text) : m_text(text) {}

// Moving a short string copies its characters and can leave them in the source's own buffer, so
// the source is wiped as well.
Secret::Secret(Secret&& other) noexcept : m_text(std::move(other.m_text)) { other.wipe(); }

Secret& Secret::operator=(Secret&& other) noexcept {
    if (this != &other) {
        // The old text must go first, since the assignment may free its buffer or overwrite only
        // part of it.
        wipe();
        m_text = std::move(other.m_text);
        other.wipe();
    }
    return *this;
}

Secret::~Secret() { wipe(); }

void Secret::wipe() {
    // Clears the whole buffer, short-string storage included.
    m_text.resize(m_text.capacity());
    // Unlike a plain memset, this call is not optimised away when the buffer is not read again.
    explicit_bzero(m_text.data(), m_text.size());
    m_text.clear();
}

Secret Secret::clone() const { return Secret(m_text); }

bool Secret::equals(const Secret& other) const {
    size_t n = std::max(m_text.size(), other.m_text.size());
    // Missing bytes count as 0 in the loop, so without this flag "a" would equal "a" followed by a
    // zero byte.
    unsigned char diff = m_text.size() == other.m_text.size() ? 0 : 1;
    for (size_t i = 0; i < n; ++i) {
        unsigned char a = i < m_text.size() ? static_cast<unsigned char>(m_text[i]) : 0;
        unsigned char b = i < other.m_text.size() ? static_cast<unsigned char>(other.m_text[i]) : 0;
        diff |= static_cast<unsigned char>(a ^ b);
    }
    return diff == 0;
}

CredentialStore::~CredentialStore() = default;

std::shared_ptr<CredentialStore> CredentialStore::shared() {
    static std::mutex mutex;
    static std::shared_ptr<CredentialStore> store;
    {
        std::lock_guard<std::mutex> hold(mutex);
        if (store) return store;
    }
    // Made outside the lock: asking the Secret Service is a round trip on
    // the session bus.
    auto made = Env::current().makeCredentialStore ? Env::current().makeCredentialStore() : makeSystemStore();
    std::lock_guard<std::mutex> hold(mutex);
    // Two threads may each have made a store; the first to get here wins and the other's is
    // dropped, so both answer the same one.
    if (!store) {
        store = made ? std::move(made) : std::make_shared<MemoryCredentialStore>();
        SingletonRegistry::add("CredentialStore", [] {
            std::lock_guard<std::mutex> again(mutex);
            store.reset();
        });
    }
    return store;
}

std::shared_ptr<CredentialStore> CredentialStore::makeSystemStore() {
#if LECTRA_HAS_SECRET
    std::string why;
    if (auto keyring = desktop::makeSecretServiceStore(Env::current().home, &why)) {
        Log("credential store: passwords are kept in the Secret Service");
        return keyring;
    }
    Log("credential store: passwords are kept for this run only (" + why + ")");
#else
    Log("credential store: passwords are kept for this run only (built without a Secret Service client)");
#endif
    return std::make_shared<MemoryCredentialStore>();
}

struct MemoryCredentialStore::Impl {
    mutable std::mutex mutex;
    std::map<std::string, Secret> secrets;
};

MemoryCredentialStore::MemoryCredentialStore() : m(std::make_unique<Impl>()) {}
MemoryCredentialStore::~MemoryCredentialStore() = default;

bool MemoryCredentialStore::store(const std::string& account, const Secret& secret) {
    std::lock_guard<std::mutex> hold(m->mutex);
    // Replacing an existing entry wipes the old password through the move assignment.
    m->secrets[account] = secret.clone();
    return true;
}

std::optional<Secret> MemoryCredentialStore::lookup(const std::string& account) const {
    std::lock_guard<std::mutex> hold(m->mutex);
    auto it = m->secrets.find(account);
    if (it == m->secrets.end()) return std::nullopt;
    return it->second.clone();
}

bool MemoryCredentialStore::remove(const std::string& account) {
    std::lock_guard<std::mutex> hold(m->mutex);
    return m->secrets.erase(account) > 0;
}

}  // namespace plat
