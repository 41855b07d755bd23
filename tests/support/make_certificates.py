#!/usr/bin/python3
"""Makes the certificates of a TLS test in a folder: a CA of the test's own
and, for the given names (DNS names or IP addresses), certificates that it
signs; one that nobody vouches for, one for another name and one that has
expired. ECDSA P-256 keys, PEM files:

  ca.pem                    the CA, to be trusted through SSL_CERT_FILE
  good.pem, good.key        signed by the CA, for the names, valid now
  unknown.pem, unknown.key  self-signed, for the names
  other.pem, other.key      signed by the CA, for other.invalid only
  expired.pem, expired.key  signed by the CA, for the names, expired a day ago
"""

import datetime
import ipaddress
import os
import sys

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID


def name(text):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, text)])


def alternative(names):
    entries = []
    for n in names:
        try:
            entries.append(x509.IPAddress(ipaddress.ip_address(n)))
        except ValueError:
            entries.append(x509.DNSName(n))
    return x509.SubjectAlternativeName(entries)


def certificate(subject, names, key, issuer, issuer_key, start, end, ca=False):
    builder = (x509.CertificateBuilder()
               .subject_name(name(subject))
               .issuer_name(issuer)
               .public_key(key.public_key())
               .serial_number(x509.random_serial_number())
               .not_valid_before(start)
               .not_valid_after(end)
               .add_extension(x509.BasicConstraints(ca=ca, path_length=None), critical=True))
    if names:
        builder = builder.add_extension(alternative(names), critical=False)
    if ca:
        builder = builder.add_extension(
            x509.KeyUsage(digital_signature=True, key_cert_sign=True, crl_sign=True,
                          content_commitment=False, key_encipherment=False,
                          data_encipherment=False, key_agreement=False,
                          encipher_only=False, decipher_only=False), critical=True)
    return builder.sign(issuer_key, hashes.SHA256())


def write(folder, stem, cert, key=None):
    with open(os.path.join(folder, stem + ".pem"), "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    if key is not None:
        with open(os.path.join(folder, stem + ".key"), "wb") as f:
            f.write(key.private_bytes(serialization.Encoding.PEM,
                                      serialization.PrivateFormat.PKCS8,
                                      serialization.NoEncryption()))


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: make_certificates.py FOLDER NAME...")
    folder, names = sys.argv[1], sys.argv[2:]
    now = datetime.datetime.now(datetime.timezone.utc)
    day = datetime.timedelta(days=1)

    ca_key = ec.generate_private_key(ec.SECP256R1())
    ca = certificate("Test CA", [], ca_key, name("Test CA"), ca_key, now - day, now + 30 * day,
                     ca=True)
    write(folder, "ca", ca)

    kinds = {
        "good": (names, None, now - day, now + 30 * day),
        "unknown": (names, "self", now - day, now + 30 * day),
        "other": (["other.invalid"], None, now - day, now + 30 * day),
        "expired": (names, None, now - 30 * day, now - day),
    }
    for stem, (for_names, issuer, start, end) in kinds.items():
        key = ec.generate_private_key(ec.SECP256R1())
        if issuer == "self":
            cert = certificate(for_names[0], for_names, key, name(for_names[0]), key, start, end)
        else:
            cert = certificate(for_names[0], for_names, key, ca.subject, ca_key, start, end)
        write(folder, stem, cert, key)


if __name__ == "__main__":
    main()
