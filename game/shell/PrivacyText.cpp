/*
 * Swaps the notice's heading and body for a translation when the text object wakes. The language
 * setting is looked up in a fixed table; a match overwrites both texts, while no match leaves the
 * scene's own wording in place. The table holds nine languages that make the same statements, so a
 * change to what the game stores or sends has to reach each row as well as the English in the
 * scene.
 */
#include "game/shell/PrivacyText.h"

namespace {
// The table below is built from string literals alone, so it is ready before any start-up code
// runs, and a lookup does not depend on the order in which files initialise. A row is filled by
// position: code, title, text. Swapping the last two still compiles and would show the body as the
// heading, and a row cut short compiles with null for what is left out.
host::Register<PrivacyText> reg("PrivacyText", PrivacyText::Describe);

// Each says what the English notice in the menu scene says.
const PrivacyText::Notice kNotices[] = {
    {"de", "Datenschutz",
     "Brickling speichert auf diesem Gerät nur die Einstellungen der Erwachsenen (Ton, Musiklautstärke, Hilfe, leichtes Tippen, Sprache) und sendet nichts irgendwohin: keine Namen, keine Fotos, keine Punkte, keinen Spielstand.\n\nDiese Desktop-Version zeigt keine Werbung und spricht mit keinem Werbedienst. Jede Werbeanfrage, die sie stellen würde, ist als an Kinder gerichtet gekennzeichnet.\n\nLinks, die das Spiel verlassen, etwa zum Bewerten, stellen zuerst eine Rechenaufgabe, die nur Erwachsene lösen können.\n\nFragen? Eltern erreichen den Herausgeber über die Store-Seite des Spiels."},
    {"fr", "Confidentialité",
     "Brickling ne garde sur cet appareil que les réglages des adultes (son, volume de la musique, aide, toucher facile, langue) et n'envoie rien nulle part : ni noms, ni photos, ni scores, ni progression.\n\nCette version pour ordinateur n'affiche aucune publicité et ne contacte aucun service publicitaire. Toute demande de publicité qu'elle ferait est marquée comme destinée aux enfants.\n\nLes liens qui quittent le jeu, par exemple pour le noter, demandent d'abord un calcul que seul un adulte sait faire.\n\nDes questions ? Un parent peut contacter l'éditeur depuis la page du jeu dans la boutique."},
    {"es", "Privacidad",
     "Brickling solo guarda en este dispositivo los ajustes de los adultos (sonido, volumen de la música, ayuda, toque fácil, idioma) y no envía nada a ninguna parte: ni nombres, ni fotos, ni puntuaciones, ni progreso.\n\nEsta versión de escritorio no muestra anuncios ni habla con ningún servicio de publicidad. Cada solicitud de anuncio que haría está marcada como dirigida a niños.\n\nLos enlaces que salen del juego, como el de valorarlo, piden primero una suma que solo un adulto sabe resolver.\n\n¿Preguntas? Una madre o un padre puede contactar con el editor desde la página del juego en la tienda."},
    {"it", "Privacy",
     "Brickling salva su questo dispositivo solo le impostazioni degli adulti (suono, volume della musica, aiuto, tocco facile, lingua) e non invia nulla da nessuna parte: niente nomi, foto, punteggi o progressi.\n\nQuesta versione per computer non mostra pubblicità e non parla con alcun servizio pubblicitario. Ogni richiesta di pubblicità che farebbe è contrassegnata come rivolta ai bambini.\n\nI link che escono dal gioco, come quello per valutarlo, chiedono prima una somma che solo un adulto sa risolvere.\n\nDomande? Un genitore può contattare l'editore dalla pagina del gioco nello store."},
    {"pt", "Privacidade",
     "Brickling guarda neste aparelho só as configurações dos adultos (som, volume da música, ajuda, toque fácil, idioma) e não envia nada para lugar nenhum: nada de nomes, fotos, pontuações ou progresso.\n\nEsta versão para computador não mostra anúncios e não fala com nenhum serviço de publicidade. Cada pedido de anúncio que ela faria é marcado como direcionado a crianças.\n\nLinks que saem do jogo, como o de avaliá-lo, pedem antes uma conta que só um adulto sabe resolver.\n\nDúvidas? Um responsável pode falar com a editora pela página do jogo na loja."},
    {"nl", "Privacy",
     "Brickling bewaart op dit apparaat alleen de instellingen van volwassenen (geluid, muziekvolume, hulp, makkelijk tikken, taal) en stuurt nergens iets heen: geen namen, geen foto's, geen scores, geen voortgang.\n\nDeze desktopversie toont geen advertenties en praat met geen enkele advertentiedienst. Elk advertentieverzoek dat ze zou doen, is gemarkeerd als gericht op kinderen.\n\nLinks die het spel verlaten, zoals om het te beoordelen, vragen eerst een som die alleen een volwassene kan oplossen.\n\nVragen? Een ouder kan de uitgever bereiken via de winkelpagina van het spel."},
    {"pl", "Prywatność",
     "Brickling zapisuje na tym urządzeniu tylko ustawienia dorosłych (dźwięk, głośność muzyki, pomoc, łatwe dotykanie, język) i niczego nigdzie nie wysyła: żadnych imion, zdjęć, wyników ani postępów.\n\nTa wersja na komputer nie wyświetla reklam i nie łączy się z żadną usługą reklamową. Każde zapytanie o reklamę, które by wysłała, jest oznaczone jako skierowane do dzieci.\n\nLinki prowadzące poza grę, na przykład do oceny, najpierw zadają działanie, które rozwiąże tylko dorosły.\n\nPytania? Rodzic może skontaktować się z wydawcą przez stronę gry w sklepie."},
    {"tr", "Gizlilik",
     "Brickling bu cihazda yalnızca yetişkinlerin ayarlarını (ses, müzik düzeyi, yardım, kolay dokunma, dil) saklar ve hiçbir yere bir şey göndermez: ad, fotoğraf, puan ya da ilerleme yok.\n\nBu masaüstü sürümü reklam göstermez ve hiçbir reklam hizmetiyle konuşmaz. Yapacağı her reklam isteği çocuklara yönelik olarak işaretlenir.\n\nOyundan çıkan bağlantılar, örneğin oyunu değerlendirmek için olanlar, önce yalnızca bir yetişkinin çözebileceği bir toplama sorar.\n\nSorunuz mu var? Bir ebeveyn, oyunun mağaza sayfasından yayıncıya ulaşabilir."},
    {"sv", "Integritet",
     "Brickling sparar bara de vuxnas inställningar på den här enheten (ljud, musikvolym, hjälp, lätt tryck, språk) och skickar ingenting någonstans: inga namn, inga foton, inga poäng, inga framsteg.\n\nDen här datorversionen visar ingen reklam och pratar inte med någon reklamtjänst. Varje reklamförfrågan den skulle göra är märkt som riktad till barn.\n\nLänkar som lämnar spelet, till exempel för att betygsätta det, frågar först efter en summa som bara en vuxen kan räkna ut.\n\nFrågor? En förälder kan kontakta utgivaren via spelets sida i butiken."},
};
}  // namespace

// Only the heading needs a reference from the scene, because the body is the object carrying this
// behaviour. The quoted name is the key the field is published under, so renaming it here means
// renaming it in the scenes too.
void PrivacyText::Describe(host::KindBuilder<PrivacyText>& k) { k.Field("title", &PrivacyText::title); }

// The result points into the static table, so callers neither free it nor need to copy it. The
// argument is read only during the call, which lets a temporary string be passed.
const PrivacyText::Notice* PrivacyText::For(std::string_view lang) {
  // Compares characters, not pointers, and needs an exact match: "DE" or "de-AT" finds nothing
  // though "de" does. The first match wins, so a second row with the same code would not be
  // reached.
  for (const Notice& n : kNotices)
    if (lang == n.lang) return &n;
  return nullptr;
}

void PrivacyText::Awake() {
  // Read once on waking; nothing here rewrites the texts if the language changes while the notice
  // exists. With "fr", the "de" row fails, the second row matches, and its title and text are
  // used.
  const Notice* n = For(host::Setting("lang"));
  // English and unknown codes end here before either text is touched, so heading and body stay in
  // one language.
  if (!n) return;
  host::SetText(title, n->title);
  host::SetText(object(), n->text);
}
