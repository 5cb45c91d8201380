#!/usr/bin/env python3
"""Known answers of the DRUX password security, computed from the format's
description with independent tools: hashlib for MD5, SHA-1 and SHA-256 and
the openssl command for the AES-128-CTR key wraps.

    python3 tools/security-fixtures/make_known_answers.py > tests/data/security/known-answers.txt

The output is committed; the tests read it and never run this script.

Each line is "name value": hexadecimal bytes, or text after "text:".
"""
import base64
import hashlib
import subprocess

DOC_ID = "0123456789ABCDEF0123456789ABCDEF"
PAD = bytes.fromhex(DOC_ID)


def utf16(text):
    return text.encode("utf-16-le")


def make_key(password_bytes):
    """MD5 of the password's first 64 bytes, or of the password followed by
    the pad repeated and cut at 64 bytes."""
    if len(password_bytes) >= 64:
        block = password_bytes[:64]
    else:
        block = password_bytes
        while len(block) < 64:
            block += PAD[: 64 - len(block)]
    return hashlib.md5(block).digest()


def b64(data):
    return base64.b64encode(data).decode("ascii")


def hash_key(key, data=b""):
    return b64(hashlib.sha256(key + data).digest())


def aes_ctr(key, data):
    out = subprocess.run(
        ["openssl", "enc", "-aes-128-ctr", "-nosalt", "-nopad", "-K", key.hex(), "-iv", "00" * 16],
        input=data, capture_output=True, check=True)
    return out.stdout


def emit(name, value):
    if isinstance(value, bytes):
        print(name, value.hex())
    else:
        print(name, "text:" + value)


def main():
    emit("pad", PAD)

    # MakeKey: a 10-byte, a 64-byte, an 80-byte and the empty password.
    passwords = {
        "password10": "abcde",
        "password64": "0123456789abcdefghijklmnopqrstuv",
        "password80": "0123456789abcdefghijklmnopqrstuvwxyzABCD",
        "password0": "",
    }
    for name, text in passwords.items():
        emit(name, text)
        emit(name + ".key", make_key(utf16(text)))

    owner = "owner-pass"
    user = "user-pass"
    owner_key = make_key(utf16(owner))
    user_key = make_key(utf16(user))
    emit("owner", owner)
    emit("user", user)
    emit("owner.key", owner_key)
    emit("user.key", user_key)

    # The canonical rights text of a RightsObject with one Print constraint.
    rights_text = ('<RightsObject><Permission><Print><ConstraintSegment="[1]"Type="[Text]">'
                   '</Constraint></Print></Permission></RightsObject>')
    rights = utf16(rights_text)
    emit("rights", rights_text)

    owner_hash = hash_key(owner_key)
    user_hash_plain = hash_key(user_key)
    user_hash_bound = hash_key(user_key, rights)
    emit("owner.hash", owner_hash)
    emit("user.hash.plain", user_hash_plain)
    emit("user.hash.bound", user_hash_bound)

    # A fixed content key wrapped under both password keys.
    content_key = bytes(range(32))
    emit("content.key", content_key)
    key_text = b64(aes_ctr(owner_key, content_key)) + "|" + b64(aes_ctr(user_key, content_key))
    emit("key.text", key_text)

    bound_inputs = hashlib.md5(owner_hash.encode() + user_hash_bound.encode() + rights).digest()
    plain_inputs = hashlib.md5(rights).digest()
    document_key_bound = hashlib.md5(bound_inputs + content_key).digest()
    document_key_plain = hashlib.md5(plain_inputs + content_key).digest()
    emit("document.key.bound", document_key_bound)
    emit("document.key.plain", document_key_plain)

    # Segment keys of the bound document key.
    text = b64(document_key_bound).encode("ascii")
    for digest in ("md5", "sha1", "sha256"):
        for segment in (0, 1, 10):
            emit("segment.%s.%d" % (digest, segment),
                 hashlib.new(digest, text + str(segment).encode("ascii")).digest())


if __name__ == "__main__":
    main()
