// Passwords in the Secret Service's default collection.
#if LECTRA_HAS_SECRET

#include "core/SecretServiceStore.h"

#include <libsecret/secret.h>

#include <string_view>

#include "core/Runtime.h"

namespace plat::desktop {

namespace {

// Keeps passwords as items in the desktop's Secret Service, each found by its account and data
// folder. makeSecretServiceStore first checks that a service answers and that its default
// collection exists and is unlocked; only then does it build a store. The store holds no
// connection or password, just the folder name, and each method makes its own blocking libsecret
// call. Failures are logged with the library's message and answered as false or no value.
constexpr const char* kAccountAttribute = "account";
constexpr const char* kFolderAttribute = "data-folder";
constexpr const char* kItemLabel = "Lectra book password";

// With SECRET_SCHEMA_NONE the schema's name is matched in searches too, so changing it or an
// attribute name would leave items already stored unfound. The entry with a null name ends the
// attribute list. The schema is static because libsecret is given a pointer to it.
const SecretSchema* LectraPasswordSchema() {
    static const SecretSchema schema = {
        "org.lectra.BookPassword",
        SECRET_SCHEMA_NONE,
        {
            {kAccountAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
            {kFolderAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// The error's message (never a secret: libsecret reports D-Bus and service
// failures), and the error freed.
std::string TakeErrorMessage(GError* error) {
    if (!error) return "no reason given";
    std::string message = error->message ? error->message : "no reason given";
    g_error_free(error);
    return message;
}

class SecretServiceStore final : public CredentialStore {
public:
    explicit SecretServiceStore(std::string dataFolder) : m_folder(std::move(dataFolder)) {}

    bool store(const std::string& account, const Secret& secret) override {
        // The length is passed explicitly, so a zero byte inside the password does not cut it
        // short.
        SecretValue* value = secret_value_new(secret.reveal().data(), static_cast<gssize>(secret.size()), "text/plain");
        GError* error = nullptr;
        // The attributes are name and value pairs closed by a null pointer; without that end the
        // call would read on past its arguments. An item with the same attributes is updated, so
        // storing again replaces the password.
        gboolean stored = secret_password_store_binary_sync(LectraPasswordSchema(), SECRET_COLLECTION_DEFAULT,
                                                            kItemLabel, value, nullptr, &error, kAccountAttribute,
                                                            account.c_str(), kFolderAttribute, m_folder.c_str(),
                                                            nullptr);
        // The call has finished with the value, so this reference is dropped whether or not
        // storing worked.
        secret_value_unref(value);
        if (!stored) Log("credential store: a password could not be kept: " + TakeErrorMessage(error));
        else if (error) g_error_free(error);
        return stored;
    }

    std::optional<Secret> lookup(const std::string& account) const override {
        GError* error = nullptr;
        SecretValue* value =
            secret_password_lookup_binary_sync(LectraPasswordSchema(), nullptr, &error, kAccountAttribute,
                                               account.c_str(), kFolderAttribute, m_folder.c_str(), nullptr);
        // Tested before the value, because a null value alone only means that no item matches,
        // which is not logged.
        if (error) {
            Log("credential store: a password could not be read: " + TakeErrorMessage(error));
            if (value) secret_value_unref(value);
            return std::nullopt;
        }
        if (!value) return std::nullopt;
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        // The bytes belong to the value, so they are copied into the Secret before the value is
        // released.
        std::optional<Secret> found(Secret(std::string_view(bytes, length)));
        secret_value_unref(value);
        return found;
    }

    bool remove(const std::string& account) override {
        GError* error = nullptr;
        // A false answer without an error means that nothing matched.
        gboolean removed = secret_password_clear_sync(LectraPasswordSchema(), nullptr, &error, kAccountAttribute,
                                                      account.c_str(), kFolderAttribute, m_folder.c_str(), nullptr);
        if (error) Log("credential store: a password could not be removed: " + TakeErrorMessage(error));
        return removed;
    }

private:
    const std::string m_folder;
};

}  // namespace

std::shared_ptr<CredentialStore> makeSecretServiceStore(const std::string& dataFolder, std::string* why) {
    // The reason is optional: a null `why` just drops it.
    auto refuse = [why](std::string reason) -> std::shared_ptr<CredentialStore> {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!service) return refuse("no Secret Service answers: " + TakeErrorMessage(error));
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    // Only the collection is needed from here on, and releasing the service now covers both
    // outcomes below.
    g_object_unref(service);
    if (!collection) {
        // A null collection without an error means that no collection carries the default alias.
        return refuse(error ? "the Secret Service's default collection cannot be read: " + TakeErrorMessage(error)
                            : std::string("the Secret Service has no default collection"));
    }
    // Read while the reference is still held. The lock is checked only here; the store's methods
    // do not look at it again.
    bool locked = secret_collection_get_locked(collection);
    g_object_unref(collection);
    if (locked) return refuse("the Secret Service's default collection is locked");
    return std::make_shared<SecretServiceStore>(dataFolder);
}

}  // namespace plat::desktop

#endif  // LECTRA_HAS_SECRET
