"""A certificate authority of the tests and the sync server's certificate, made with the openssl tool.

The client checks the server's certificate against OpenSSL's default verify paths and the host
name it connects to, so a test points SSL_CERT_FILE at AUTHORITY and connects to "localhost"
or 127.0.0.1, both of which the server certificate names.
"""

import os
import subprocess
import tempfile

AUTHORITY = "authority.pem"
CERTIFICATE = "server.pem"
KEY = "server.key"

_DAYS = "30"
_EC_KEY = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"]


def _openssl(*arguments):
    subprocess.run(["openssl", *arguments], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make(directory):
    """Makes the authority and a server certificate in `directory` unless they are there."""
    paths = {name: os.path.join(directory, name) for name in (AUTHORITY, CERTIFICATE, KEY)}
    if all(os.path.exists(path) for path in paths.values()):
        return paths
    os.makedirs(directory, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        authority_key = os.path.join(work, "authority.key")
        request = os.path.join(work, "server.csr")
        extensions = os.path.join(work, "server.ext")
        _openssl("req", "-x509", *_EC_KEY, "-keyout", authority_key, "-out", paths[AUTHORITY], "-days", _DAYS,
                 "-subj", "/CN=Quillmoor test authority")
        _openssl("req", *_EC_KEY, "-keyout", paths[KEY], "-out", request, "-subj", "/CN=localhost")
        with open(extensions, "w", encoding="ascii") as file:
            file.write("subjectAltName = DNS:localhost, IP:127.0.0.1\n"
                       "basicConstraints = critical, CA:FALSE\n"
                       "extendedKeyUsage = serverAuth\n")
        _openssl("x509", "-req", "-in", request, "-CA", paths[AUTHORITY], "-CAkey", authority_key,
                 "-CAcreateserial", "-CAserial", os.path.join(work, "serial"), "-days", _DAYS,
                 "-extfile", extensions, "-out", paths[CERTIFICATE])
    return paths
