#!/usr/bin/env python3
"""An FTP server built on pyftpdlib for the file transfer tests, with the one command the
terminal's file server adds: "TMS2 <file>" sends the file like RETR.

usage: tms2_ftp_server.py DIR USER PASSWORD
Prints "ftp server on 127.0.0.1:PORT" once it listens; serves until killed. The greeting
and the login reply are longer than one line, so both come as multi-line replies."""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class Tms2Handler(FTPHandler):
    proto_cmds = dict(FTPHandler.proto_cmds)
    proto_cmds["TMS2"] = dict(perm="r", auth=True, arg=True,
                              help="Syntax: TMS2 <SP> file-name (retrieve a firmware file).")
    banner = "test file server for the terminal, greeting deliberately longer than one line " * 2

    def ftp_TMS2(self, path):
        return self.ftp_RETR(path)


def main():
    directory, user, password = sys.argv[1:4]
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, directory, perm="r",
                        msg_login="logged in to the test file server; this message is long enough to span lines")
    Tms2Handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), Tms2Handler)
    print("ftp server on 127.0.0.1:%d" % server.address[1], flush=True)
    server.serve_forever(timeout=0.2)


if __name__ == "__main__":
    main()
