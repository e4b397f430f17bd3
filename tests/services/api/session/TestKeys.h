// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace pm::test {

/// The public half of a key in the SubjectPublicKeyInfo PEM form a server hands out; frees the key.
inline QString publicPemOf(EVP_PKEY *key)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char *data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    QString pem = QString::fromLatin1(data, len);
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

/// A fresh RSA public key.
inline QString newPublicKeyPem(int bits = 2048) { return publicPemOf(EVP_RSA_gen(static_cast<unsigned>(bits))); }

/// A P-256 public key: well-formed, but no RSA key.
inline QString newEcPublicKeyPem() { return publicPemOf(EVP_EC_gen("P-256")); }

} // namespace pm::test
