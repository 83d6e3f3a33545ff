#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// A throwaway P-256 key pair, made at run time. Never write one to the repository.
struct TestKey {
    QByteArray privateKeyPEM; // PKCS#8, "-----BEGIN PRIVATE KEY-----", as Apple issues .p8 files
    QByteArray publicKeyPEM;  // SubjectPublicKeyInfo, "-----BEGIN PUBLIC KEY-----"
};

// A fresh key on each call.
TestKey makeTestKey();

// True when `token` is header.payload.signature in base64url, the header says "alg": "ES256",
// and the signature is a raw 64-byte r||s ECDSA P-256/SHA-256 signature by `key`.
bool verifyES256(const QString& token, const TestKey& key);

// The decoded header or payload of a JWT; empty when it is not a JWT.
QJsonObject jwtHeader(const QString& token);
QJsonObject jwtPayload(const QString& token);
