"""Runs a command as the harness's unprivileged user, as a desktop session runs: for the Wayland
run, whose compositor refuses root and whose session's services must share the program's user.

    as_test_user.py FOLDER... -- COMMAND...

As root: makes the user and the locales where they are missing, makes each FOLDER (emptied) the
user's, gives the user a home of its own (in the first FOLDER), and runs COMMAND as the user. As anyone else: runs
COMMAND as it is."""

import os
import shutil
import sys
import tempfile

import system


def main(argv):
    if "--" not in argv:
        raise SystemExit(__doc__)
    split = argv.index("--")
    folders, command = argv[1:split], argv[split + 1:]
    if os.geteuid() == 0:
        user = system.test_user()
        why = system.make_locales()
        if why:
            raise SystemExit(why)
        for folder in folders:
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
            os.chown(folder, user.pw_uid, user.pw_gid)
        home = os.path.join(folders[0], "home") if folders else tempfile.mkdtemp(prefix="tarnwick-home-")
        os.makedirs(home, exist_ok=True)
        os.chown(home, user.pw_uid, user.pw_gid)
        os.environ.update(HOME=home, USER=user.pw_name, LOGNAME=user.pw_name)
        os.setgroups([])
        os.setgid(user.pw_gid)
        os.setuid(user.pw_uid)
    os.execvp(command[0], command)


if __name__ == "__main__":
    main(sys.argv)
