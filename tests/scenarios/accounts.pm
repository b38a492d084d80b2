# The account screens on the local mobile backend: sign-up, log-in and
# log-out with the texts the player sees, and the current-user readout.

# From the lobby's options panel to the form; nobody is logged in yet.
boot
frame
click OptionButton
frame
expect text AccountUser "CurrentUser: nothing"
click AccountButton
frame
expect scene Loginsignin
frame
expect text CurrentUserText "CurrentUser: nothing"

# Empty inputs go to the backend as they are; its message follows the prefix.
click LogInButton
frame
expect text StatusText "ログインに失敗: ユーザー名を入力してください"
click SignUpButton
frame
expect text StatusText "新規登録に失敗: ユーザー名を入力してください"
type UserNameInput もち太郎
click SignUpButton
frame
expect text StatusText "新規登録に失敗: パスワードを入力してください"

# A sign-up keeps the player on the form, not logged in; the same name twice
# is refused.
type PassWordInput "kinako mochi 2026"
click SignUpButton
frame
expect text StatusText 新規登録に成功
expect logged 新規登録に成功 1
expect scene Loginsignin
expect user <none>
click SignUpButton
frame
expect text StatusText "新規登録に失敗: このユーザー名はすでに使われています"

# A name too long for an account says why, and so does one with a character
# that would turn the text around; the log has them escaped and cut short.
type UserNameInput 餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅
click SignUpButton
frame
expect text StatusText "新規登録に失敗: ユーザー名が長すぎます（半角64文字、全角21文字まで）"
expect logged "餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅…(90 bytes)" 1
expect logged 餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅餅 0
type UserNameInput "あん‮こ"
click SignUpButton
frame
expect text StatusText "新規登録に失敗: ユーザー名に使えない文字が含まれています"
expect logged "あん\\u{202e}こ" 1
type UserNameInput もち太郎

# A wrong password and an unknown name read the same.
type PassWordInput "anko"
click LogInButton
frame
expect text StatusText "ログインに失敗: ユーザー名またはパスワードが違います"
type UserNameInput だれか
click LogInButton
frame
expect text StatusText "ログインに失敗: ユーザー名またはパスワードが違います"

# The right password logs in and leads to the signed-in screen, whose readout
# shows the user on its first frame.
type UserNameInput もち太郎
type PassWordInput "kinako mochi 2026"
click LogInButton
frame
expect logged ログインに成功！ 1
expect scene LogOut
expect user もち太郎
frame
expect logged "ログイン中のユーザー: もち太郎" 1
expect text CurrentUserText CurrentUser:もち太郎

# The user names reach the log; the passwords never do.
expect logged もち太郎 6
expect logged kinako 0
expect logged anko 0

# The session outlives the app.
boot
frame
click OptionButton
frame
expect text AccountUser CurrentUser:もち太郎
load LogOut
frame
expect text CurrentUserText CurrentUser:もち太郎

# Logging out goes back to the form; the readout changes on the next frame.
click LogOutButton
frame
expect logged ログアウトに成功 1
expect scene Loginsignin
frame
expect text CurrentUserText "CurrentUser: nothing"

# The signed-in screen with nobody logged in says so in the log, still offers
# its control, and a log-out there fails in the log only.
load LogOut
frame
expect logged 未ログインまたは取得に失敗 1
expect shown LogOutButton true
click LogOutButton
frame
expect logged "ログアウトに失敗: ログインしていません" 1
expect scene LogOut

# Ten failed log-ins within 15 minutes lock the account for 15 minutes, even
# against the right password; then it opens again.
load Loginsignin
frame
type UserNameInput もち太郎
type PassWordInput "wrong"
click LogInButton
frame
click LogInButton
frame
click LogInButton
frame
click LogInButton
frame
click LogInButton
frame
click LogInButton
frame
click LogInButton
frame
click LogInButton
frame
click LogInButton
frame
click LogInButton
frame
expect text StatusText "ログインに失敗: ユーザー名またはパスワードが違います"
type PassWordInput "kinako mochi 2026"
click LogInButton
frame
expect text StatusText "ログインに失敗: ログインの失敗が続いたため、しばらくログインできません。15分後にもう一度お試しください"
expect scene Loginsignin
wait 890
click LogInButton
frame
expect scene Loginsignin
wait 11
click LogInButton
frame
expect scene LogOut

# Deleting the account asks first; going back changes nothing.
frame
expect shown DeleteConfirm false
click DeleteAccountButton
frame
expect shown DeleteConfirm true
click DeleteNo
frame
expect shown DeleteConfirm false
expect user もち太郎

# Deleted: back to the form, nobody logged in, the name free again and the
# old password no longer a way in.
click DeleteAccountButton
frame
click DeleteYes
frame
expect logged アカウントを削除しました 1
expect scene Loginsignin
expect user <none>
frame
expect text CurrentUserText "CurrentUser: nothing"
type UserNameInput もち太郎
type PassWordInput "kinako mochi 2026"
click LogInButton
frame
expect text StatusText "ログインに失敗: ユーザー名またはパスワードが違います"
click SignUpButton
frame
expect text StatusText 新規登録に成功

# With nobody logged in, a deletion fails, and the dialog says why.
load LogOut
frame
click DeleteAccountButton
frame
click DeleteYes
frame
expect text DeleteStatus "アカウントの削除に失敗: ログインしていません"
expect scene LogOut
