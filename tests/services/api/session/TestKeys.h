// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace pm::test {

/// A fresh RSA public key in the SubjectPublicKeyInfo PEM form a server hands out.
inline QString newPublicKeyPem(int bits = 2048)
{
    EVP_PKEY *key = EVP_RSA_gen(static_cast<unsigned>(bits));
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char *data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    QString pem = QString::fromLatin1(data, len);
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

/// A P-256 public key in the same form: well-formed, but no RSA key.
inline QString newEcPublicKeyPem()
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char *data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    QString pem = QString::fromLatin1(data, len);
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

} // namespace pm::test
