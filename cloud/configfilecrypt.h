/**
 * @file configfilecrypt.h
 * @brief Encryption of the settings files "config.cfg" and "azure.cfg".
 *
 * An encrypted file is the RC4 stream of the plain bytes and nothing else (same length, no
 * header). The 128-bit RC4 key is the MD5 digest of the file's pass phrase, which is what the
 * Windows CryptoAPI derives, so files written by the Windows tool stay readable. The pass phrases
 * are settings (VARNHOLT_CONFIG_PASSPHRASE, VARNHOLT_AZURE_PASSPHRASE) that default to the
 * built-in values.
 */
#pragma once

#include <string>

/// @return the pass phrase of "config.cfg": the setting CONFIG_PASSPHRASE or the built-in value
std::string GetConfigFilePassPhrase();

/// @return the pass phrase of "azure.cfg": the setting AZURE_PASSPHRASE or the built-in value
std::string GetAzureFilePassPhrase();

/**
 * @brief Encrypts "config.txt" into "config.cfg" (current directory) with the pass phrase of "config.cfg".
 * @return 1 when both files could be opened and the whole file was transformed, 0 otherwise
 *         (as for DecryptFile)
 */
int EncryptConfigFile();

/**
 * @brief EncryptConfigFile, telling why it failed.
 * @param[out] failure empty on success; otherwise which file could not be read or written and
 *             why ("\"config.cfg\" cannot be written: the disk is full")
 * @return as EncryptConfigFile
 */
int EncryptConfigFile(std::string& failure);

/**
 * @brief Decrypts (or, RC4 being symmetric, encrypts) a file into another with a pass phrase.
 * @param[in] sourcePath the file to read; when it cannot be opened no destination is created
 * @param[in] destinationPath the file to write (replaced, mode 0600)
 * @param[in] passPhrase the pass phrase, UTF-8, NUL-terminated
 * @return 1 when both files could be opened and the whole file was transformed; 0 when either
 *         could not be opened, or when the cipher or a read or write failed afterwards. The
 *         destination is written beside itself and replaces the old file only when whole, so a
 *         failure leaves it as it was.
 */
int DecryptFile(const char* sourcePath, const char* destinationPath, const char* passPhrase);

/**
 * @brief Decrypts a file into memory, so that the plain settings never reach a file.
 * @param[in] sourcePath the encrypted file
 * @param[in] passPhrase the pass phrase, UTF-8, NUL-terminated
 * @param[out] plain the plain bytes; the caller wipes them with WipeSecret when done
 * @return 1 when the whole file was read and decrypted; 0 when it cannot be opened or read, or
 *         the cipher fails (@p plain is then empty)
 */
int DecryptFileToMemory(const char* sourcePath, const char* passPhrase, std::string& plain);

/// @brief Overwrites a secret's bytes with zeros and empties it.
void WipeSecret(std::string& secret);
