"""Logs in to a telephone with headless Chromium, changes one gain, and prints what the pages show.

usage: browser.py URL NAME PASSWORD FIELD VALUE FOLDER

The browser's profile and a screenshot of each page go into FOLDER.
"""
import base64
import json
import os
import subprocess
import sys

url, name, password, field, value, folder = sys.argv[1:]

# Chromium reads its commands from descriptor 3 and answers on 4.
browser = subprocess.Popen(
    ["sh", "-c", 'exec chromium "$@" 3<&0 4>&1 >/dev/null 2>&1', "sh", "--headless",
     "--remote-debugging-pipe", "--disable-gpu", "--disable-quic", "--no-first-run",
     "--disable-background-networking", "--disable-component-update", "--disable-sync",
     "--no-proxy-server", "--window-size=1280,1300", f"--user-data-dir={folder}/profile"]
    + (["--no-sandbox"] if os.geteuid() == 0 else []),
    stdin=subprocess.PIPE, stdout=subprocess.PIPE)
session = {}
events = []
last_id = 0


def send(method, **params):
    global last_id
    last_id += 1
    message = {"id": last_id, "method": method, "params": params, **session}
    browser.stdin.write(json.dumps(message).encode() + b"\0")
    browser.stdin.flush()
    return last_id


def receive():
    """Takes one message, and fills in the login dialogue when it comes up."""
    text = bytearray()
    while (byte := browser.stdout.read(1)) != b"\0":
        if not byte:
            sys.exit("the browser has gone")
        text += byte
    message = json.loads(text)
    events.append(message.get("method"))
    if events[-1] == "Fetch.requestPaused":
        send("Fetch.continueRequest", requestId=message["params"]["requestId"])
    elif events[-1] == "Fetch.authRequired":
        print("asked to log in")
        login = {"response": "ProvideCredentials", "username": name, "password": password}
        send("Fetch.continueWithAuth", requestId=message["params"]["requestId"],
             authChallengeResponse=login)
    return message


def call(method, **params):
    wanted = send(method, **params)
    while (message := receive()).get("id") != wanted:
        pass
    return message["result"]


def evaluate(script):
    return call("Runtime.evaluate", expression=script)["result"].get("value")


def load(method, **params):
    """Makes a call that leads to a new page, and waits for that page."""
    events.clear()
    call(method, **params)
    while "Page.loadEventFired" not in events:
        receive()


def photograph(page):
    with open(f"{folder}/{page}.png", "wb") as file:
        file.write(base64.b64decode(call("Page.captureScreenshot")["data"]))


try:
    target = call("Target.createTarget", url="about:blank")
    session = call("Target.attachToTarget", flatten=True, **target)
    call("Page.enable")
    call("Fetch.enable", handleAuthRequests=True)

    load("Page.navigate", url=url)
    print(evaluate("document.body.innerText"))
    print("title image:", evaluate("document.images[0].naturalWidth > 0"))
    photograph("index")

    load("Runtime.evaluate", expression="document.querySelector('a[href$=\"gain.html\"]').click()")
    print("inputs:", evaluate("document.querySelectorAll('input').length"))
    print("before:", evaluate(f"document.forms[0].{field}.defaultValue"))
    evaluate(f"document.forms[0].{field}.value = '{value}'")
    load("Runtime.evaluate", expression="document.querySelector('button').click()")
    print("after:", evaluate(f"document.forms[0].{field}.defaultValue"))
    photograph("gain")
finally:
    browser.terminate()
    browser.wait()
