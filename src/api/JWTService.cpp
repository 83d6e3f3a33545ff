#include "api/JWTService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct PKeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using PKey = std::unique_ptr<EVP_PKEY, PKeyDeleter>;

// The P-256 key in `pem`, or nothing. Only PKCS#8 blocks count, as Apple issues them.
PKey parseP256(const QByteArray& pem) {
    if (!pem.contains("-----BEGIN PRIVATE KEY-----")) {
        return nullptr;
    }
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())),
                                                  &BIO_free);
    if (!bio) {
        return nullptr;
    }
    // An empty passphrase callback: a .p8 file is never encrypted, and we must not prompt.
    PKey key(PEM_read_bio_PrivateKey(
        bio.get(), nullptr, [](char*, int, int, void*) { return 0; }, nullptr));
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_EC) {
        return nullptr;
    }
    char group[64] = {};
    size_t length = 0;
    if (EVP_PKEY_get_utf8_string_param(key.get(), "group", group, sizeof group, &length) != 1) {
        return nullptr;
    }
    if (QByteArrayView(group, qsizetype(length)) != "prime256v1") {
        return nullptr;
    }
    return key;
}

QByteArray compactJson(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

struct SigningKey {
    PKey key;
};

JWTService::JWTService(QString keyID, QString issuerID, QByteArray privateKeyPEM)
    : m_keyID(std::move(keyID)), m_issuerID(std::move(issuerID)), m_privateKeyPEM(std::move(privateKeyPEM)) {}

JWTService::JWTService(QString keyID, QString issuerID, std::shared_ptr<const SigningKey> key)
    : m_keyID(std::move(keyID)), m_issuerID(std::move(issuerID)), m_key(std::move(key)) {}

std::shared_ptr<const SigningKey> JWTService::signingKey(const QByteArray& pem) {
    PKey key = parseP256(pem);
    if (!key) {
        return nullptr;
    }
    return std::make_shared<const SigningKey>(SigningKey{std::move(key)});
}

bool JWTService::isUsableP256Key(const QByteArray& pem) {
    return parseP256(pem) != nullptr;
}

QByteArray JWTService::base64url(const QByteArray& data) {
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString JWTService::makeToken(const std::optional<QStringList>& scope, const QDateTime& now) const {
    PKey parsed = m_key ? nullptr : parseP256(m_privateKeyPEM);
    EVP_PKEY* key = m_key ? m_key->key.get() : parsed.get();
    if (!key) {
        throw Failure(JWTError::InvalidPrivateKey);
    }
    const qint64 iat = now.toSecsSinceEpoch();
    const qint64 exp = now.addSecs(tokenLifetimeSeconds).toSecsSinceEpoch();

    const QJsonObject header{{u"alg"_s, u"ES256"_s}, {u"kid"_s, m_keyID}, {u"typ"_s, u"JWT"_s}};
    QJsonObject payload{{u"iss"_s, m_issuerID},
                        {u"iat"_s, double(iat)},
                        {u"exp"_s, double(exp)},
                        {u"aud"_s, u"appstoreconnect-v1"_s}};
    if (scope) {
        payload.insert(u"scope"_s, QJsonArray::fromStringList(*scope));
    }
    const QByteArray signingInput = base64url(compactJson(header)) + '.' + base64url(compactJson(payload));

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    size_t derLength = 0;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &derLength,
                       reinterpret_cast<const unsigned char*>(signingInput.constData()),
                       size_t(signingInput.size())) != 1) {
        throw Failure(JWTError::InvalidPrivateKey);
    }
    QByteArray der(qsizetype(derLength), Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(der.data()), &derLength,
                       reinterpret_cast<const unsigned char*>(signingInput.constData()),
                       size_t(signingInput.size())) != 1) {
        throw Failure(JWTError::InvalidPrivateKey);
    }
    // JOSE wants the raw form r || s, 32 bytes each, not OpenSSL's DER sequence.
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(
        d2i_ECDSA_SIG(nullptr, &cursor, long(derLength)), &ECDSA_SIG_free);
    if (!sig) {
        throw Failure(JWTError::EncodingFailed);
    }
    QByteArray raw(64, '\0');
    if (BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), reinterpret_cast<unsigned char*>(raw.data()), 32) != 32 ||
        BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), reinterpret_cast<unsigned char*>(raw.data()) + 32, 32) !=
            32) {
        throw Failure(JWTError::EncodingFailed);
    }
    return QString::fromLatin1(signingInput + '.' + base64url(raw));
}
