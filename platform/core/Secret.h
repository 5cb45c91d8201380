// Passwords in memory: `Secret` cannot be copied or described and is wiped
// when it goes; `CredentialStore` keeps them under an account key (the
// desktop's Secret Service where one answers, else memory). Keys hold only
// identifiers, never the secret.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

class Secret {
public:
    Secret() = default;
    explicit Secret(std::string_view text);
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&& other) noexcept;
    ~Secret();
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    // An explicit copy, for handing to a kit for one call.
    Secret clone() const;
    bool empty() const { return m_text.empty(); }
    size_t size() const { return m_text.size(); }
    // The text, for the call that needs it; never log or store it.
    std::string_view reveal() const { return m_text; }
    // Constant-time comparison.
    bool equals(const Secret& other) const;

private:
    void wipe();
    std::string m_text;
};

class CredentialStore {
public:
    virtual ~CredentialStore();
    virtual bool store(const std::string& account, const Secret& secret) = 0;
    virtual std::optional<Secret> lookup(const std::string& account) const = 0;
    virtual bool remove(const std::string& account) = 0;
    // The store Env's factory makes; without a factory, the system's store.
    static std::shared_ptr<CredentialStore> shared();
    // The desktop's Secret Service (its default collection, for Env's data
    // folder) when one answers with that collection unlocked, else the
    // memory store; which one is logged. Never prompts.
    static std::shared_ptr<CredentialStore> makeSystemStore();
};

// Forgets everything when the process ends; nothing is written anywhere.
class MemoryCredentialStore final : public CredentialStore {
public:
    MemoryCredentialStore();
    ~MemoryCredentialStore() override;
    bool store(const std::string& account, const Secret& secret) override;
    std::optional<Secret> lookup(const std::string& account) const override;
    bool remove(const std::string& account) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace plat
