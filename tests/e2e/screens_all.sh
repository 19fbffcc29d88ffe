# Every screen a player meets, brought up by clicks and touches alone and photographed; each shot
# must show its own screen (panel, buttons, colours where they belong), not a blank or stale frame.
# Shots are taken on a 540x1200 screen so the pixel checks stay quick; touches are halved to match.
source "$(dirname "$0")/lib.bash"
cd "$WORK"
export XDG_DATA_HOME="$WORK/xdg" XDG_CONFIG_HOME="$WORK/xdg-config"
# --fps: the overlay is on in debug builds anyway; with it the pictures are the same in every build.
run() { "$HOPSPIRE" --headless --fps --channel "${CHANNEL:-none}" --screen 540x1200 --log "$1.log" "${@:2}" 2>"$1.err" \
          || fail "$1: run exited $?: $(tail -3 "$1.err")"
        grep -q '^\[error\]' "$1.log" && fail "$1: errors in the log: $(grep '^\[error\]' "$1.log" | head -3)"; true; }
# shot FILE CHECK...: kinds are "busy x y w h SPREAD", "has|lacks x y w h #rrggbb TOLERANCE SHARE",
# "dim|lit x y w h BRIGHTNESS" (mean brightness at most / at least).
shot() { python3 - "$@" <<'PY' || fail "screenshot $1 does not show its screen"
import sys, zlib, struct
def decode(path):
    try: d=open(path,'rb').read()
    except OSError as e: raise SystemExit('no screenshot: %s' % e)
    if d[:8]!=b'\x89PNG\r\n\x1a\n': raise SystemExit(path+': not a PNG')
    i=8; idat=[]
    while i<len(d):
        n,=struct.unpack('>I',d[i:i+4]); t=d[i+4:i+8]; c=d[i+8:i+8+n]; i+=12+n
        if t==b'IHDR': w,h,bd,ct,_,_,il=struct.unpack('>IIBBBBB',c)
        elif t==b'IDAT': idat.append(c)
    if bd!=8 or ct not in (2,6) or il: raise SystemExit(path+': unexpected PNG format')
    bpp={6:4,2:3}[ct]; raw=zlib.decompress(b''.join(idat)); s=w*bpp; prev=bytes(s); out=[]
    for y in range(h):
        o=y*(s+1); f=raw[o]; r=bytearray(raw[o+1:o+1+s])
        if f==1:
            for x in range(bpp,s): r[x]=(r[x]+r[x-bpp])&255
        elif f==2: r=bytearray(map(lambda a,b:(a+b)&255, r, prev))
        elif f==3:
            for x in range(bpp): r[x]=(r[x]+(prev[x]>>1))&255
            for x in range(bpp,s): r[x]=(r[x]+((r[x-bpp]+prev[x])>>1))&255
        elif f==4:
            for x in range(bpp): r[x]=(r[x]+prev[x])&255
            for x in range(bpp,s):
                a=r[x-bpp]; b=prev[x]; c=prev[x-bpp]; pa=b-c; pb=a-c; pc=pa+pb
                if pa<0: pa=-pa
                if pb<0: pb=-pb
                if pc<0: pc=-pc
                r[x]=(r[x]+(a if pa<=pb and pa<=pc else (b if pb<=pc else c)))&255
        out.append(r); prev=r
    return w,h,bpp,out
path=sys.argv[1]; w,h,bpp,img=decode(path); bad=[]
for check in sys.argv[2:]:
    f=check.split(); kind=f[0]; x,y,cw,ch=map(int,f[1:5])
    if x<0 or y<0 or x+cw>w or y+ch>h: bad.append('%s: outside the %dx%d screen' % (check,w,h)); continue
    px=[(r[o],r[o+1],r[o+2]) for r in img[y:y+ch:2] for o in range(x*bpp,(x+cw)*bpp,2*bpp)]
    lum=[(r*3+g*6+b)/10 for r,g,b in px]; mean=sum(lum)/len(lum)
    if kind=='busy':
        sd=(sum((v-mean)**2 for v in lum)/len(lum))**.5
        if sd<float(f[5]): bad.append('%s: flat (brightness spread %.1f)' % (check,sd))
    elif kind in ('dim','lit'):
        if (mean<=float(f[5])) != (kind=='dim'): bad.append('%s: mean brightness %.0f' % (check,mean))
    elif kind in ('has','lacks'):
        c=f[5].lstrip('#'); cr,cg,cb=(int(c[i:i+2],16) for i in (0,2,4)); tol=int(f[6])
        got=sum(1 for r,g,b in px if abs(r-cr)<=tol and abs(g-cg)<=tol and abs(b-cb)<=tol)/len(px)
        if (got>=float(f[7])) != (kind=='has'): bad.append('%s: share of that colour %.3f' % (check,got))
    else: bad.append('unknown check '+check)
for b in bad: print('%s: %s' % (path,b))
sys.exit(1 if bad else 0)
PY
}
CREAM='#faf2de 30' GREEN='#58b850 45' ORANGE='#f09030 45' GREY='#b0b8c4 30' WHITE='#ffffff 30'
PURPLE='#8050c0 50'

# Title, the play scene with its guide, the settings and the restart question over them. The
# guide opens once the level's templates have loaded, some 40 frames after the login click.
printf '%s\n' '{"frame": 200, "click": "MainScene/loginBtn"}' '{"frame": 250, "click": "GuideLayer/closeBtn"}' \
  '{"frame": 300, "click": "MainSceneLayer/setBtn"}' '{"frame": 400, "click": "SetLayer/restartGameBtn"}' > menus.jsonl
run menus --frames 480 --data-dir menus --input menus.jsonl --screenshot 150:title.png --screenshot 246:guide.png \
  --screenshot 370:set.png --screenshot 470:ensure.png
shot title.png "has 160 890 200 50 $GREEN 0.3" "has 120 170 300 60 #e05040 50 0.4" "busy 0 0 540 1200 30"
shot guide.png "has 70 64 80 34 $WHITE 0.08" "busy 100 440 340 110 8" "busy 40 560 460 300 20" \
  "lit 0 900 540 300 80" "lacks 80 320 380 500 $CREAM 0.2"
shot set.png "has 120 330 300 40 $CREAM 0.8" "has 220 795 100 30 $ORANGE 0.3" "has 330 615 80 30 $GREEN 0.1" \
  "dim 0 900 540 300 60"
shot ensure.png "has 120 520 300 40 $CREAM 0.9" "has 130 685 90 25 $GREY 0.3" "has 320 685 90 25 $GREEN 0.3" \
  "dim 0 900 540 300 40"

# The store's sign-in card, brought up by the title's login button on the store channel: the
# game's panel (cream inside a brown rim) and its green and grey buttons, over a dimmed title.
echo '{"frame": 200, "click": "MainScene/loginBtn"}' > signin.jsonl
CHANNEL=android run signin --frames 260 --data-dir signin --input signin.jsonl --screenshot 250:signin.png
shot signin.png "has 80 470 60 260 $CREAM 0.9" "has 62 520 6 150 #c88c55 40 0.6" "has 200 600 140 14 $GREEN 0.5" \
  "has 200 690 140 10 $GREY 0.5" "dim 0 900 540 300 60"

# The demonstration climb: the waived save point's offer (no video icon), the paid one, the result.
python3 -c '
import json, sys
for line in open(sys.argv[1]):
    a = json.loads(line)
    for k in ("x", "y"):
        if k in a: a[k] //= 2
    print(json.dumps(a))' "$SRC/tests/e2e/play_demo.jsonl" > climb.jsonl
run climb --frames 2200 --level levels/demo --data-dir climb --input climb.jsonl --state climb.json --screenshot 825:free.png \
  --screenshot 1800:paid.png --screenshot 2180:pass.png
python3 -c 'import json, sys; s = json.load(open(sys.argv[1])); assert any(l["tag"] == "PassLayer" and l["active"] for l in s["layers"])' \
  climb.json || fail "the climb did not reach the result layer"
offer=("has 100 330 340 40 $CREAM 0.5" "has 200 520 140 60 $PURPLE 0.1" "has 250 690 100 25 $GREEN 0.3")
shot free.png "${offer[@]}" "lacks 180 680 40 35 $ORANGE 0.1"
shot paid.png "${offer[@]}" "has 180 680 40 35 $ORANGE 0.1"
shot pass.png "has 100 560 340 40 $CREAM 0.5" "has 170 345 200 50 #e86018 60 0.04" "has 190 795 160 30 $GREEN 0.3" \
  "busy 230 420 80 90 20"

# Back after the climb: the entered waived save point shows the token button (x0); it offers tokens.
printf '%s\n' '{"frame": 200, "click": "MainScene/loginBtn"}' '{"frame": 300, "click": "MainSceneLayer/chessBtn"}' \
  > tokens.jsonl
run tokens --frames 360 --data-dir climb --input tokens.jsonl --screenshot 280:hud.png --screenshot 340:offer.png
shot hud.png "has 455 420 60 60 $PURPLE 0.2" "lacks 80 320 380 500 $CREAM 0.2"
shot offer.png "${offer[@]}" "has 180 680 40 35 $ORANGE 0.1" "lacks 455 420 60 60 $PURPLE 0.2"
echo "screens_all: ok"
